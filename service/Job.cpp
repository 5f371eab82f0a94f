/*
 * Maps each job state to the name used in JSON and back again. An unknown state gives an empty
 * name, and an unknown name gives no state.
 */
#include <dovrapos/service/Job.h>

namespace dovra::service {
namespace {

constexpr struct {
  TJobState state;
  const char* name;
} kStateNames[] = {
    {TJobState::NaFila, "na_fila"},
    {TJobState::Imprimindo, "imprimindo"},
    {TJobState::Impresso, "impresso"},
    {TJobState::Erro, "erro"},
};

}  // namespace

const char* NameOf(TJobState state) {
  for (const auto& row : kStateNames) {
    if (row.state == state) return row.name;
  }
  return "";
}

std::optional<TJobState> JobStateNamed(std::string_view name) {
  for (const auto& row : kStateNames) {
    if (name == row.name) return row.state;
  }
  return std::nullopt;
}

}  // namespace dovra::service
