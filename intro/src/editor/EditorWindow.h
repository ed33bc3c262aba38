// The editor window: every field of the data set in a control of its own, the list of the data
// sets in the file, and the buttons that load, clear, save, append and leave.
#pragma once

#include <cstdint>
#include <map>

#include <QDialog>

#include "ControlTexts.h"
#include "DataSetFile.h"
#include "MessageSeam.h"

class QComboBox;
class QPushButton;

namespace intro {

class EditorWindow final : public QDialog, public ControlTexts {
public:
    EditorWindow(DataSetFile &file, MessageSeam &messages, QWidget *parent = nullptr);

    // Prepares the file, the list and the data set and shows it; on failure shows why, closes
    // the window and returns the failure.
    std::int32_t Start();

    std::u16string Text(std::int32_t id) const override;
    void SetText(std::int32_t id, std::u16string_view text) override;
    bool IsChecked(std::int32_t id) const override;
    void SetChecked(std::int32_t id, bool checked) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    std::int32_t PrepareEditor();
    void ShowCount();
    void Load();
    void Clear();
    void Save(bool asNew);
    void ShowFailure(std::int32_t code);
    QWidget *Control(std::int32_t id) const;

    DataSetFile &m_file;
    MessageSeam &m_messages;
    std::map<std::int32_t, QWidget *> m_controls;
    QComboBox *m_list = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_save = nullptr;
};

}  // namespace intro
