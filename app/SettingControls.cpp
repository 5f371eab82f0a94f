/*
 * Creates one Qt widget for each settings-table row that has a control name, keyed by the row's
 * address. It moves values between those widgets and PdvSettings: Show writes with signals
 * blocked, while Read and ReadAll read back. OnUserChange reports user edits on rows that apply at
 * once. Place and Group lay the widgets out, and placed_ records which rows are already laid out
 * so Group's leftovers skip them. Show, Read and OnUserChange all test the widget kind in the same
 * order: spin box, check box, editable combo, plain combo, line edit.
 */
#include "app/SettingControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace dovra {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The kind picks the widget: an integer gets a spin box limited to minimum..maximum. A list
// position gets a combo holding itemName(i) for each i from minimum to maximum. Text rows get an
// editable combo when the name starts with "cbx", otherwise a line edit. The object name is the
// row's control name, which Group matches against.
QWidget* NewControl(const TPdvSetting& row, QWidget* owner) {
  const std::string name = row.control.name;
  QWidget* control = nullptr;
  switch (row.kind) {
    case TPdvSettingKind::Integer: {
      auto* spin = new QSpinBox(owner);
      spin->setRange(row.minimum, row.maximum);
      control = spin;
      break;
    }
    case TPdvSettingKind::Boolean:
      control = new QCheckBox(QString::fromUtf8(row.control.label), owner);
      break;
    case TPdvSettingKind::ListPosition: {
      auto* list = new QComboBox(owner);
      for (int i = row.minimum; i <= row.maximum; ++i) list->addItem(row.itemName(i));
      control = list;
      break;
    }
    case TPdvSettingKind::Text:
    case TPdvSettingKind::SerialParams:
      if (name.starts_with("cbx")) {
        auto* combo = new QComboBox(owner);
        combo->setEditable(true);
        // NoInsert and no completer mean typing neither adds entries to the list nor autocompletes
        // from it.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        control = combo;
      } else {
        control = new QLineEdit(owner);
      }
      break;
  }
  control->setObjectName(Q(name));
  return control;
}

// A spin field's whole-number value; text that is not a whole number counts as the minimum.
int SpinValue(const QSpinBox* spin) {
  bool ok = false;
  // cleanText drops any prefix or suffix. An empty or non-numeric text gives the minimum (range
  // 1..99 with empty text gives 1); any other value is clamped to the range.
  const int value = spin->cleanText().trimmed().toInt(&ok);
  if (!ok) return spin->minimum();
  return std::clamp(value, spin->minimum(), spin->maximum());
}

// Puts text into an editable field, keeping the cursor where it was as far as the text goes.
void ShowText(QLineEdit* edit, const QString& value) {
  // Returning early on equal text leaves the cursor and the text untouched.
  if (edit->text() == value) return;
  const int cursor = edit->cursorPosition();
  edit->setText(value);
  // The cursor is limited to the new length: cursor 10 with a 4-character text ends at 4.
  edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(value.size())));
}

}  // namespace

// The map keys are the addresses of the table's rows, so they stay valid only as long as those
// rows do. Rows with a null control name get no widget.
TSettingControls::TSettingControls(QWidget* owner) {
  for (const TPdvSetting& row : PdvSettingsTable()) {
    if (row.control.name != nullptr) controls_[&row] = NewControl(row, owner);
  }
}

// Null for a row without a widget.
QWidget* TSettingControls::Control(const TPdvSetting& row) const {
  const auto found = controls_.find(&row);
  return found == controls_.end() ? nullptr : found->second;
}

void TSettingControls::Show(const TPdvSetting& row, const PdvSettings& s) {
  QWidget* control = Control(row);
  // Blocking the control's signals keeps valueChanged, toggled and editTextChanged, which
  // OnUserChange connects, from reporting these programmatic changes as user edits.
  const QSignalBlocker block(control);
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    spin->setValue(row.Number(s));
  } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
    box->setChecked(row.Number(s) != 0);
  } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable()) {
    ShowText(combo->lineEdit(), Q(row.Text(s)));
  } else if (combo) {
    combo->setCurrentIndex(row.Number(s));
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(Q(row.Text(s)));
  }
}

// The editable combo gives its typed text. The plain combo gives its index, which is -1 with
// nothing chosen.
void TSettingControls::Read(const TPdvSetting& row, PdvSettings& s) const {
  const QWidget* control = Control(row);
  if (const auto* spin = qobject_cast<const QSpinBox*>(control)) {
    row.SetNumber(s, SpinValue(spin));
  } else if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
    row.SetNumber(s, box->isChecked() ? 1 : 0);
  } else if (const auto* combo = qobject_cast<const QComboBox*>(control); combo && combo->isEditable()) {
    row.SetText(s, combo->currentText().toStdString());
  } else if (combo) {
    row.SetNumber(s, combo->currentIndex());
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
    row.SetText(s, edit->text().toStdString());
  }
}

PdvSettings TSettingControls::ReadAll() const {
  PdvSettings s;
  // Each row is read into a freshly constructed PdvSettings; map order does not matter because
  // each row writes only its own value.
  for (const auto& [row, control] : controls_) Read(*row, s);
  return s;
}

// Only rows with appliesAtOnce are connected. textEdited and activated fire on user action alone,
// while the other signals rely on Show's blocking. Each control is the connection's context, so a
// connection ends with its control. Calling this twice connects every control twice.
void TSettingControls::OnUserChange(const std::function<void(const TPdvSetting&)>& changed) {
  for (const auto& [rowPointer, control] : controls_) {
    const TPdvSetting& row = *rowPointer;
    if (!row.control.appliesAtOnce) continue;
    // `changed` is copied into the lambda; `row` is held by reference to the table row.
    const auto notify = [changed, &row] { changed(row); };
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      QObject::connect(spin, &QSpinBox::valueChanged, spin, notify);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
      QObject::connect(box, &QCheckBox::toggled, box, notify);
    } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable()) {
      QObject::connect(combo, &QComboBox::editTextChanged, combo, notify);
    } else if (combo) {
      QObject::connect(combo, &QComboBox::activated, combo, notify);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      QObject::connect(edit, &QLineEdit::textEdited, edit, notify);
    }
  }
}

QLabel* TSettingControls::LabelFor(const TPdvSetting& row, QWidget* parent) const {
  // A check box carries its own text, so it gets no label. Other labels are buddies, so their
  // mnemonic moves focus to the control.
  if (qobject_cast<QCheckBox*>(Control(row))) return nullptr;
  auto* label = new QLabel(QString::fromUtf8(row.control.label), parent);
  label->setBuddy(Control(row));
  return label;
}

// The row is marked placed so a later Group of its section leaves it out. The label is parented to
// whatever currently owns the control.
QWidget* TSettingControls::Place(const char* key, QLabel** label) {
  const TPdvSetting& row = PdvSettingOf(key);
  placed_.insert(&row);
  QWidget* control = Control(row);
  if (label) *label = LabelFor(row, control->parentWidget());
  return control;
}

// Builds the lines from object names by scanning every control per name, so a name matching no
// control adds nothing. The section's other rows that no line and no earlier Place or Group took
// are then appended in table order, one per line, and marked placed.
QGroupBox* TSettingControls::Group(const TSettingGroup& group, QWidget* parent,
                                   const std::map<std::string, QWidget*>& besides) {
  auto* box = new QGroupBox(QString::fromUtf8(group.title), parent);
  box->setObjectName(group.name);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(3);
  column->setContentsMargins(6, 4, 6, 6);

  std::vector<std::vector<const TPdvSetting*>> lines;
  for (const std::vector<const char*>& names : group.lines) {
    std::vector<const TPdvSetting*>& line = lines.emplace_back();
    for (const char* name : names) {
      for (const auto& [row, control] : controls_)
        if (control->objectName() == name) line.push_back(row);
    }
  }
  for (const auto& line : lines) placed_.insert(line.begin(), line.end());
  for (const TPdvSetting& row : PdvSettingsTable()) {
    if (Control(row) && std::string_view(row.section) == group.section && !placed_.contains(&row)) {
      lines.push_back({&row});
      placed_.insert(&row);
    }
  }

  for (const auto& line : lines) {
    auto* layout = new QHBoxLayout;
    for (const TPdvSetting* row : line) {
      QWidget* control = Control(*row);
      control->setParent(box);
      QLabel* label = LabelFor(*row, box);
      // A spin box's label always exists here, since only check boxes lack one.
      if (qobject_cast<QSpinBox*>(control)) {
        // A spin field under its label.
        auto* cell = new QVBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(label);
        cell->addWidget(control);
        layout->addLayout(cell);
      } else if (label == nullptr) {
        // Bottom alignment lines a check box up with the spin boxes standing under their labels on
        // the same line.
        layout->addWidget(control, 0, Qt::AlignBottom);
      } else {
        layout->addWidget(label);
        // A stretch of 1 lets a text control take the line's spare width beside its label.
        layout->addWidget(control, 1);
      }
      if (const auto extra = besides.find(control->objectName().toStdString()); extra != besides.end()) {
        extra->second->setParent(box);
        layout->addWidget(extra->second);
      }
    }
    column->addLayout(layout);
  }
  return box;
}

}  // namespace dovra
