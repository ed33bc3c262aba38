/*
 * Connects the data set file to the dialog. The constructor builds the controls and wires the
 * buttons; Start then has to prepare the file and the data set before the buttons are of use.
 * Values travel between the controls and the data set through DataSetToControls and
 * ControlsToDataSet, which reach the controls by id through the ControlTexts methods implemented
 * here. The current index kept in the file object links Load to a later Save, and failures end in
 * ShowFailure.
 */
#include "EditorWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ControlIds.h"
#include "DialogBuilder.h"
#include "FailureText.h"
#include "FieldConversions.h"
#include "MultiLineBox.h"
#include "ProgramIcon.h"

namespace intro {

namespace {

constexpr int kFontPointSize = 8;

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The length is passed explicitly, so a null character inside the text does not cut it short.
std::u16string FromQString(const QString &text) {
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

}  // namespace

EditorWindow::EditorWindow(DataSetFile &file, MessageSeam &messages, QWidget *parent)
    : QDialog(parent), m_file(file), m_messages(messages) {
    // The font is set before the controls are built, because their scale is computed from it and
    // the labels are measured in it.
    QFont font = QApplication::font();
    font.setPointSize(kFontPointSize);
    setFont(font);
    setWindowTitle(QString::fromLatin1(kDialogCaption));
    setWindowIcon(ProgramIcon());
    // With CustomizeWindowHint the window gets just the decorations named here, so the title and
    // the close box have to be listed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // This fills the control map and the button pointers that the connections below use.
    BuildControls();
    connect(m_load, &QPushButton::clicked, this, [this] { Load(); });
    connect(static_cast<QPushButton *>(Control(kClearId)), &QPushButton::clicked, this,
            [this] { Clear(); });
    connect(m_save, &QPushButton::clicked, this, [this] { Save(false); });
    connect(static_cast<QPushButton *>(Control(kSaveNewId)), &QPushButton::clicked, this,
            [this] { Save(true); });
    connect(static_cast<QPushButton *>(Control(kExitId)), &QPushButton::clicked, this,
            [this] { close(); });
}

void EditorWindow::BuildControls() {
    const DialogUnits units(font(), Controls());
    // Siblings created later are stacked above earlier ones, so the group boxes must be built
    // before the controls they surround.
    for (const ControlTemplate &decoration : Decorations())
        BuildControl(decoration, units, this);
    QWidget *previous = nullptr;
    for (const ControlTemplate &control : Controls()) {
        QWidget *widget = BuildControl(control, units, this);
        m_controls[control.id] = widget;
        // Linking each control to the one before it makes the template order the tab order.
        if (previous != nullptr) setTabOrder(previous, widget);
        previous = widget;
    }
    m_list = static_cast<QComboBox *>(Control(kListId));
    m_load = static_cast<QPushButton *>(Control(kLoadId));
    m_save = static_cast<QPushButton *>(Control(kSaveId));
    setFixedSize(units.X(kDialogWidth), units.Y(kDialogHeight));
}

std::int32_t EditorWindow::Start() {
    const std::int32_t result = PrepareEditor();
    if (result != 0) {
        ShowFailure(result);
        close();
        return result;
    }
    DataSetToControls(m_file, *this);
    return 0;
}

std::int32_t EditorWindow::PrepareEditor() {
    if (const std::int32_t prepared = m_file.PrepareDataSetFile(); prepared != 0) return prepared;
    // Filling an empty combo box selects its first item, so the selection is removed only after
    // this call.
    ShowCount();
    m_list->setCurrentIndex(-1);
    m_file.SetCurrentIndex(-1);
    // There is no loaded data set to save over yet; Load enables the button once it succeeds.
    m_save->setEnabled(false);
    return m_file.CreateDataSet();
}

// The list shows one item for each data set of the file, numbered from 1; a selected item whose
// data set is gone leaves no selection. Load is enabled when there is a data set.
void EditorWindow::ShowCount() {
    const int selected = m_list->currentIndex();
    // Items are added and removed only at the end, so the remaining numbers stay right. With item
    // 4 selected (SET #5) and 3 data sets left, two items go and the selection is dropped, where
    // Qt would have moved it to a neighbour.
    while (m_list->count() < m_file.Count()) {
        m_list->addItem(QString::asprintf("SET #%d", m_list->count() + 1));
    }
    while (m_list->count() > m_file.Count())
        m_list->removeItem(m_list->count() - 1);
    if (selected >= m_list->count()) m_list->setCurrentIndex(-1);
    m_load->setEnabled(m_file.Count() >= 1);
}

void EditorWindow::Load() {
    const std::int32_t index = m_list->currentIndex();
    // The index is set before loading, so that a failure text can name the data set that was asked
    // for.
    m_file.SetCurrentIndex(index);
    if (index < 0) {
        m_messages.Show(this, {QStringLiteral("Please select data set to be loaded"), QString(),
                               MessageIcon::Information});
        return;
    }
    const std::int32_t loaded = m_file.LoadDataSet(index);
    // The list is brought up to date before a failure is shown, since the text for a missing data
    // set refers to it. On failure the fields keep what they showed.
    ShowCount();
    if (loaded != 0) {
        ShowFailure(loaded);
        return;
    }
    m_save->setEnabled(true);
    DataSetToControls(m_file, *this);
}

// Only the data set in memory and the controls change. The file and the current index stay as they
// are.
void EditorWindow::Clear() {
    if (const std::int32_t cleared = m_file.ClearDataSet(); cleared != 0) {
        ShowFailure(cleared);
        return;
    }
    DataSetToControls(m_file, *this);
}

void EditorWindow::Save(bool asNew) {
    // If a control's text cannot be converted, nothing is written.
    if (const std::int32_t read = ControlsToDataSet(m_file, *this); read != 0) {
        ShowFailure(read);
        return;
    }
    const std::int32_t saved = m_file.SaveDataSet(asNew ? -1 : m_file.CurrentIndex());
    // The controls are refreshed before the outcome is checked, so they show what the data set
    // holds even if saving failed.
    DataSetToControls(m_file, *this);
    ShowCount();
    if (saved != 0) {
        ShowFailure(saved);
        return;
    }
    // The new item exists only after ShowCount: a fourth data set has index 3, which a list of
    // three items could not select.
    if (asNew) m_list->setCurrentIndex(m_file.CurrentIndex());
}

void EditorWindow::ShowFailure(std::int32_t code) {
    if (code == 0) return;
    m_messages.Show(this, {ToQString(FailureText(code, m_file)), ToQString(kFailureCaption),
                           MessageIcon::Exclamation});
}

// Esc and Enter close nothing: only Exit, the close box and the system menu end the editor.
void EditorWindow::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // QDialog would close on Esc; accepting the event without passing it on prevents that.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void EditorWindow::closeEvent(QCloseEvent *event) {
    QDialog::closeEvent(event);
    // If the close is refused, the window stays open and still needs its data set.
    if (event->isAccepted()) m_file.ReleaseDataSet();
}

QWidget *EditorWindow::Control(std::int32_t id) const {
    // An unknown id throws std::out_of_range instead of yielding a null widget.
    return m_controls.at(id);
}

std::u16string EditorWindow::Text(std::int32_t id) const {
    QWidget *control = Control(id);
    // Multi-line boxes convert to the stored form themselves; any other id passed here must belong
    // to a line edit.
    if (const auto *box = dynamic_cast<const MultiLineBox *>(control)) {
        return FromQString(box->StoredText());
    }
    return FromQString(static_cast<const QLineEdit *>(control)->text());
}

void EditorWindow::SetText(std::int32_t id, std::u16string_view text) {
    QWidget *control = Control(id);
    const QString shown = ToQString(text);
    if (auto *box = dynamic_cast<MultiLineBox *>(control)) {
        box->SetStoredText(shown);
        return;
    }
    auto *line = static_cast<QLineEdit *>(control);
    line->setText(shown);
    // Setting the text leaves the cursor at its end, which would scroll a long text out of view at
    // its start.
    line->setCursorPosition(0);
}

bool EditorWindow::IsChecked(std::int32_t id) const {
    return static_cast<const QCheckBox *>(Control(id))->isChecked();
}

void EditorWindow::SetChecked(std::int32_t id, bool checked) {
    static_cast<QCheckBox *>(Control(id))->setChecked(checked);
}

}  // namespace intro
