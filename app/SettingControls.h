// The window's controls of the settings table's rows: made from the rows (object name, kind,
// range, label), laid out in group boxes, filled from and read into PdvSettings, and watched
// for the user's changes. A spin field for an integer, a check box for a boolean, a drop-down
// list for a list position, a text field for a text (an editable combo box when its name
// starts with "cbx").
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dovrapos/engine/PdvIni.h>

class QGroupBox;
class QLabel;
class QWidget;

namespace dovra {

// A group box of the window's settings column and the lines of controls in it.
struct TSettingGroup {
  const char* name;
  const char* title;
  // Controls of this section of the file that no line names go at the end, one per line.
  const char* section;
  // Each line's controls by object name.
  std::vector<std::vector<const char*>> lines;
};

class TSettingControls {
 public:
  // Creates a control for every row that has one, owned by `owner` until laid out.
  explicit TSettingControls(QWidget* owner);

  QWidget* Control(const TPdvSetting& row) const;
  // The control of a row, by the row's key.
  template <class Widget>
  Widget* Of(const char* key) const {
    return static_cast<Widget*>(Control(PdvSettingOf(key)));
  }

  // Shows the value without running any change handler.
  void Show(const TPdvSetting& row, const PdvSettings& s);
  // The value the control shows into `s`. A spin field whose text is not a whole number
  // gives its minimum; a list without a chosen entry gives -1.
  void Read(const TPdvSetting& row, PdvSettings& s) const;
  // Every control's value; the rows without a control keep their startup defaults.
  PdvSettings ReadAll() const;

  // Runs `changed(row)` whenever the user changes a control whose row applies at once (a
  // list only when the user chooses an entry).
  void OnUserChange(const std::function<void(const TPdvSetting&)>& changed);

  // The control of `key` taken out for a place of the window's own choosing, with its label
  // (null for a check box) made beside it.
  QWidget* Place(const char* key, QLabel** label);
  // The group box with its lines, then the section's controls no line or Place took.
  // `besides` puts extra widgets right after a control (by object name).
  QGroupBox* Group(const TSettingGroup& group, QWidget* parent,
                   const std::map<std::string, QWidget*>& besides = {});

 private:
  QLabel* LabelFor(const TPdvSetting& row, QWidget* parent) const;

  std::map<const TPdvSetting*, QWidget*> controls_;
  std::set<const TPdvSetting*> placed_;
};

}  // namespace dovra
