# dovra_test_pictures: PNG and JPEG files made in memory, for the picture tests and the
# benchmarks (which are built without the tests, so both include this file).
if(NOT TARGET dovra_test_pictures)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  add_library(dovra_test_pictures STATIC ${CMAKE_CURRENT_LIST_DIR}/PictureFiles.cpp)
  target_include_directories(dovra_test_pictures PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(dovra_test_pictures PUBLIC PNG::PNG JPEG::JPEG)
  dovra_target_warnings(dovra_test_pictures)
endif()
