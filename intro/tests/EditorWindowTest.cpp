// The editor window driven through its controls, found by their object names (the control ids).
#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QtMath>

#include "DataSetFixture.h"
#include "DialogTemplate.h"
#include "EditorWindow.h"
#include "MessageSeam.h"

namespace intro::test {
namespace {

// Keeps each message in order instead of showing it, so a test never waits for someone to close a
// message box and can check text, caption and icon afterwards.
class RecordingSeam final : public MessageSeam {
public:
    void Show(QWidget *, const Message &message) override { messages.push_back(message); }
    std::vector<Message> messages;
};

// Asks the same system source for the wording, so the tests depend on no particular phrasing. An
// unknown code gives a length of 0 and thus an empty string.
QString SystemText(std::int32_t error) {
    char16_t text[256] = {};
    const DWORD length = winapi::FormatMessageW(winapi::FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                                                static_cast<DWORD>(error), 0, text, 256, nullptr);
    return QString::fromUtf16(text, length);
}

class EditorWindowTest : public FolderTest {
protected:
    void SetUp() override { FolderTest::SetUp(); }
    void TearDown() override {
        // The window goes first because it works on the data set file object, and the file object
        // goes before the folder it was opened in.
        m_window.reset();
        m_file.reset();
        FolderTest::TearDown();
    }

    // Starts the editor on the test's folder and shows it; the start's result.
    std::int32_t Start() {
        m_file = std::make_unique<DataSetFile>(Widen(Folder()));
        m_window = std::make_unique<EditorWindow>(*m_file, m_messages);
        // When the start fails, the window stays hidden but alive, so a test can still look at it
        // and at the messages.
        const std::int32_t started = m_window->Start();
        if (started == 0) {
            m_window->show();
            m_window->activateWindow();
            // Focus and key presses depend on the active window, so the tests go on only once it
            // is active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        }
        return started;
    }

    // Writes data sets into the file before the editor starts, through a data set file object
    // of its own: each entry makes one data set, distinctive when true, cleared otherwise.
    void WriteDataSets(std::initializer_list<bool> distinctive) {
        // Local to this helper, so the object is gone before the editor opens the same file.
        DataSetFile file(Widen(Folder()));
        ASSERT_EQ(file.PrepareDataSetFile(), 0);
        ASSERT_EQ(file.CreateDataSet(), 0);
        // The one data set in memory serves all entries. A plain entry has to clear it, or it
        // would store the values of a distinctive entry before it.
        for (const bool each : distinctive) {
            if (each)
                FillDistinctive(file.Data(), true);
            else
                ASSERT_EQ(file.ClearDataSet(), 0);
            ASSERT_EQ(file.SaveDataSet(-1), 0);
        }
    }

    // Controls carry their id as object name, in decimal. An id that no control of the asked type
    // has fails the expectation and gives null.
    template <typename Widget>
    Widget *Find(int id) const {
        auto *widget = m_window->findChild<Widget *>(QString::number(id));
        EXPECT_NE(widget, nullptr) << "no control " << id;
        return widget;
    }
    QComboBox *List() const { return Find<QComboBox>(205); }
    // The buttons are 200 for load, 201 for clear, 202 for save, 203 for save new and 204 for
    // close; 205 is the list of data sets.
    QPushButton *Button(int id) const { return Find<QPushButton>(id); }
    void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }
    void Select(int index) { List()->setCurrentIndex(index); }
    // Sends key presses instead of setting the text, so the box's own limits on typing apply. For
    // one-line boxes only.
    void Type(int id, const QString &text) {
        QLineEdit *edit = Find<QLineEdit>(id);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Empties the box and gives it the focus.
    void Clear(int id) {
        QWidget *box = Find<QWidget>(id);
        // Goes through the window, whose SetText serves both one-line and multi-line boxes.
        m_window->SetText(id, u"");
        box->setFocus();
    }
    // Pastes `text` from the clipboard with the keyboard.
    void Paste(QWidget *box, const QString &text) {
        QApplication::clipboard()->setText(text);
        // Uses the real shortcut, so the paste passes through the box's own key and paste
        // handling. The box should have the focus, which Clear gives it.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    QString BoxText(int id) const {
        // A lookup that finds nothing is normal here, so it does not go through Find. Multi-line
        // text comes back with a single \n per line break, unlike the window's Text, which gives
        // CR LF.
        if (auto *edit = m_window->findChild<QPlainTextEdit *>(QString::number(id))) {
            return edit->toPlainText();
        }
        return Find<QLineEdit>(id)->text();
    }
    std::string DataPath() const { return PathOf("intro.dat"); }
    // A refusal: one message, `text` under the program's caption, and the file keeps `size` bytes.
    void ExpectRefusal(const QString &text, std::int64_t size) const {
        // Counts all messages since the test began, so nothing else may have been reported before
        // the refusal.
        ASSERT_EQ(m_messages.messages.size(), 1u);
        EXPECT_EQ(m_messages.messages[0].text, text);
        EXPECT_EQ(m_messages.messages[0].caption, "INTRO");
        EXPECT_EQ(SizeOnDisk(DataPath()), size);
    }

    // Declared before the window, and so destroyed after it: the window reports through this
    // object for as long as it lives.
    RecordingSeam m_messages;
    std::unique_ptr<DataSetFile> m_file;
    std::unique_ptr<EditorWindow> m_window;
};

TEST_F(EditorWindowTest, StartWithAMissingFileOffersNothingToLoadOrSave) {
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(List()->count(), 0);
    EXPECT_FALSE(Button(200)->isEnabled());
    EXPECT_FALSE(Button(202)->isEnabled());
    EXPECT_EQ(SizeOnDisk(DataPath()), 0);
    EXPECT_EQ(m_window->windowTitle(), "Intro");
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(EditorWindowTest, SaveNewAddsTheFirstItemSelectedAndEnablesLoadOnly) {
    ASSERT_EQ(Start(), 0);
    Click(203);
    ASSERT_EQ(List()->count(), 1);
    EXPECT_EQ(List()->itemText(0), "SET #1");
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_TRUE(Button(200)->isEnabled());
    // The new item is selected, but it has not been loaded, and Save stays off until a load.
    EXPECT_FALSE(Button(202)->isEnabled());
    EXPECT_EQ(SizeOnDisk(DataPath()), 2072);
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(EditorWindowTest, LoadWithoutASelectionAsksForOne) {
    WriteDataSets({true, false});
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(List()->count(), 2);
    // A list filled from an existing file starts without a selection, which is what makes the load
    // below ask for one.
    EXPECT_EQ(List()->currentIndex(), -1);
    Click(200);
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0].text, "Please select data set to be loaded");
    EXPECT_TRUE(m_messages.messages[0].caption.isEmpty());
    EXPECT_EQ(m_messages.messages[0].icon, MessageIcon::Information);
    EXPECT_FALSE(Button(202)->isEnabled());
    // The first data set holds -100000 in this field, so "0" shows that nothing was loaded.
    EXPECT_EQ(BoxText(112), "0");
}

TEST_F(EditorWindowTest, TextThatDoesNotConvertNamesItsFieldAndSavesNothing) {
    const struct {
        int id;
        const char *text;
        const char *head;
        HRESULT error;
    } cases[] = {
        {106, "256", "BYTE field data error:\n\n", DISP_E_OVERFLOW},
        {110, "40000", "SHORT field data error:\n\n", DISP_E_OVERFLOW},
        {123, "ten", "DECIMAL field data error:\n\n", DISP_E_TYPEMISMATCH},
        {134, "-1", "VARBYTE field data error:\n\n", DISP_E_OVERFLOW},
        {139, "", "VARDATE field data error:\n\n", DISP_E_TYPEMISMATCH},
    };
    ASSERT_EQ(Start(), 0);
    for (const auto &each : cases) {
        // Each case expects exactly one message of its own.
        m_messages.messages.clear();
        ASSERT_EQ(m_file->ClearDataSet(), 0);
        const QString shownBefore = BoxText(119);
        Type(each.id, each.text);
        Click(203);
        ASSERT_EQ(m_messages.messages.size(), 1u) << each.id;
        const Message &message = m_messages.messages[0];
        EXPECT_EQ(message.text, QString::fromLatin1(each.head) + SystemText(each.error)) << each.id;
        EXPECT_FALSE(SystemText(each.error).isEmpty());
        EXPECT_EQ(message.caption, "INTRO");
        EXPECT_EQ(message.icon, MessageIcon::Exclamation);
        EXPECT_EQ(BoxText(each.id), each.text) << "the box keeps what was typed";
        EXPECT_EQ(SizeOnDisk(DataPath()), 0) << each.id;
        EXPECT_EQ(List()->count(), 0);
        // Puts a valid text back, or this box would also be wrong in the next case.
        Type(each.id, "0");
    }
}

TEST_F(EditorWindowTest, FractionInAByteBoxIsRoundedWhenSaved) {
    ASSERT_EQ(Start(), 0);
    Type(106, "1.5");
    // Halves round to the even neighbour: 1.5 goes up to 2 and 2.5 goes down to 2. Rounding halves
    // up would give 3 here.
    Type(107, "2.5");
    Click(203);
    EXPECT_TRUE(m_messages.messages.empty());
    EXPECT_EQ(BoxText(106), "2");
    EXPECT_EQ(BoxText(107), "2");
    const Bytes stored = ReadWholeFile(DataPath());
    ASSERT_EQ(stored.size(), 2072u);
    // Offset 0 holds the bits, so the byte fields begin at offset 1.
    EXPECT_EQ(stored[1], 2);
    EXPECT_EQ(stored[2], 2);
}

// Amounts and dates as people type them: a space after the currency sign, a date of numbers
// with spaces between them and a time with '.'. They are stored, shown in the system's own form
// and come back the same after a reload.
TEST_F(EditorWindowTest, CurrencyAndDateAsPeopleTypeThemSurviveASaveAndALoad) {
    // Run after the save and again after the load, with `when` naming the failing round. 1234.5 is
    // held as 12345000 ten-thousandths; day 46387 is 31 December 2026, and 17/24 of a day is 5 PM.
    const auto expectShownAndHeld = [this](const char *when) {
        EXPECT_EQ(BoxText(121), "1234.5") << when;
        EXPECT_EQ(BoxText(119), "12/31/2026 5:00:00 PM") << when;
        EXPECT_EQ(m_file->Data().currencies[0].int64, 12345000) << when;
        EXPECT_EQ(m_file->Data().dates[0], 46387 + 17.0 / 24) << when;
    };
    ASSERT_EQ(Start(), 0);
    Type(121, "$ 1,234.50");
    Type(119, "12 31 2026 5.00 PM");
    Click(203);
    ASSERT_TRUE(m_messages.messages.empty());
    expectShownAndHeld("saved");

    // Clearing in between makes sure that the values checked next come from the file and are not
    // left over in the boxes.
    Click(201);
    EXPECT_NE(BoxText(121), "1234.5");
    Select(0);
    Click(200);
    ASSERT_TRUE(m_messages.messages.empty());
    expectShownAndHeld("loaded");
}

TEST_F(EditorWindowTest, FailedLoadKeepsTheBoxesAndMovesTheIndexThatSaveWritesTo) {
    WriteDataSets({true, false, true});
    Bytes stored = ReadWholeFile(DataPath());
    const std::int32_t tooLong = 5000;  // text 1's length prefix in data set 3
    // Data set 3 starts at 2 * 2072 = 4144. Its first text has the width byte at offset 94 and the
    // length at 95, so the prefix lies at byte 4239.
    std::memcpy(&stored[2 * kSlotSize + 95], &tooLong, sizeof(tooLong));
    ASSERT_TRUE(WriteWholeFile(DataPath(), stored));

    ASSERT_EQ(Start(), 0);
    Select(0);
    Click(200);
    ASSERT_TRUE(m_messages.messages.empty());
    EXPECT_TRUE(Button(202)->isEnabled());
    EXPECT_EQ(BoxText(112), "-100000");
    // Taken while data set 1 is the one loaded, because EncodedSize speaks of the data set in
    // memory.
    const Bytes first(stored.begin(), stored.begin() + m_file->EncodedSize());

    Select(2);
    Click(200);
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0].text,
              "Zavrix method failed on internal operation.\n\n" + SystemText(ERROR_INVALID_DATA));
    EXPECT_EQ(BoxText(112), "-100000");
    // The index has moved to the third data set although its contents were not taken over. The
    // boxes still show the first, and the save below writes those values into the third slot.
    EXPECT_EQ(m_file->CurrentIndex(), 2);

    Click(202);
    EXPECT_EQ(m_messages.messages.size(), 1u);
    const Bytes after = ReadWholeFile(DataPath());
    ASSERT_EQ(after.size(), 3u * kSlotSize);
    // Only as many bytes as data set 1 encodes to are compared; what follows them in the slot is
    // left out.
    EXPECT_EQ(Bytes(after.begin() + 2 * kSlotSize,
                    after.begin() + 2 * kSlotSize + static_cast<long>(first.size())),
              first);
}

TEST_F(EditorWindowTest, BoxesTakeAtMost254CharactersTypedPastedOrSet) {
    ASSERT_EQ(Start(), 0);
    const QString many(300, QLatin1Char('t'));
    // A number box, a multi-line box and two one-line text boxes, all under the same limit.
    for (const int id : {112, 124, 126, 127}) {
        QWidget *box = Find<QWidget>(id);
        Clear(id);
        Paste(box, many);
        EXPECT_EQ(BoxText(id), many.left(254)) << id;
        QTest::keyClicks(box, "u");
        EXPECT_EQ(BoxText(id), many.left(254)) << id << " takes no 255th character";
    }
    // The pasted letters do not convert to a number, and the save further down would be refused
    // because of them.
    Type(112, "0");
    m_window->SetText(125, std::u16string(300, u'n'));
    EXPECT_EQ(BoxText(125).size(), 254);

    // In a multi-line box a line break takes two characters, CR and LF.
    QWidget *box = Find<QWidget>(125);
    Clear(125);
    Paste(box, QString(253, QLatin1Char('x')));
    // 253 characters leave room for one more, but the break needs two, so the key does nothing.
    // The single "y" then fits.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(BoxText(125), QString(253, QLatin1Char('x'))) << "no room for a line break";
    QTest::keyClicks(box, "y");
    EXPECT_EQ(m_window->Text(125).size(), 254u);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // The paste replaces the whole selection. 120 letters and two breaks of two characters each
    // leave room for 130 of the remaining letters: 120 + 4 + 130 = 254.
    Paste(box, QString(300, QLatin1Char('l')).replace(120, 4, QLatin1String("\r\n\r\n")));
    EXPECT_EQ(m_window->Text(125),
              std::u16string(120, u'l') + u"\r\n\r\n" + std::u16string(130, u'l'));

    Click(203);
    ASSERT_TRUE(m_messages.messages.empty());
    EXPECT_EQ(std::u16string(m_file->Data().texts[0].text), std::u16string(254, u't'));
    // In memory the fixed text keeps all 254 characters after the save; only the stored form is
    // cut, which shows once the data set is loaded again.
    EXPECT_EQ(std::u16string(m_file->Data().texts[3].text).size(), 254u);
    Select(0);
    Click(200);
    EXPECT_EQ(BoxText(124), many.left(254));
    EXPECT_EQ(BoxText(127), many.left(100)) << "the fixed text stores 100 characters";
}

TEST_F(EditorWindowTest, OneLineBoxesTakeNoLineBreakTypedPastedOrSet) {
    ASSERT_EQ(Start(), 0);
    const int boxes[] = {126, 127, 136, 137};
    for (const int id : boxes) {
        QLineEdit *box = Find<QLineEdit>(id);
        box->setFocus();
        QTest::keyClicks(box, "abc");
        // Return adds nothing and leaves the cursor where it is, so the next letters follow
        // directly.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "def");
        EXPECT_EQ(box->text(), "abcdef") << id;
        Clear(id);
        Paste(box, "My fixed text\r\nsecond line");
        EXPECT_EQ(box->text(), "My fixed text") << id << " keeps the first line of a paste";
        box->setText("XY");
        box->setCursorPosition(1);
        // The first line goes in at the cursor, between X and Y, and the rest is dropped. The
        // cursor ends behind the inserted "12", at 1 + 2 = 3.
        Paste(box, "12\n34");
        EXPECT_EQ(box->text(), "X12Y") << id;
        EXPECT_EQ(box->cursorPosition(), 3) << id;
    }
    Click(203);
    ASSERT_TRUE(m_messages.messages.empty());
    EXPECT_EQ(std::u16string(m_file->Data().texts[2].text), u"X12Y");
    EXPECT_EQ(std::u16string(m_file->Data().texts[3].text), u"X12Y");
    const VariantValues variant = ReadVariant(m_file->Data());
    EXPECT_EQ(variant.texts[0], u"X12Y");
    EXPECT_EQ(variant.texts[1], u"X12Y");

    Click(201);
    Select(0);
    Click(200);
    for (const int id : boxes)
        EXPECT_EQ(BoxText(id), "X12Y") << id << " after the load";
    // Text set by the program is cut at the first line break as well, not only typed or pasted
    // text.
    m_window->SetText(127, u"one\r\ntwo");
    EXPECT_EQ(BoxText(127), "one");
}

TEST_F(EditorWindowTest, LineBreaksOfTheMultiLineBoxesSurviveASaveAndALoadAsCrLf) {
    ASSERT_EQ(Start(), 0);
    QPlainTextEdit *box = Find<QPlainTextEdit>(124);
    box->setFocus();
    QTest::keyClicks(box, "one");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "two");
    QLineEdit *line = Find<QLineEdit>(126);
    QTest::keyClicks(line, "three");
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClicks(line, "four");
    Click(203);
    ASSERT_TRUE(m_messages.messages.empty());
    EXPECT_EQ(std::u16string(m_file->Data().texts[0].text), u"one\r\ntwo");
    EXPECT_EQ(std::u16string(m_file->Data().texts[2].text), u"threefour");

    Click(201);
    EXPECT_EQ(BoxText(124), "");
    // Needs no new selection: saving as new selected the item, and clearing the boxes leaves the
    // list alone.
    Click(200);
    EXPECT_EQ(BoxText(124), "one\ntwo");
    EXPECT_EQ(m_window->Text(124), u"one\r\ntwo");
    const Bytes stored = ReadWholeFile(DataPath());
    // The text follows its width byte at 94 and its length prefix at 95 to 98. It takes 8 bytes,
    // one per character, as its UTF-16 check box is off.
    EXPECT_EQ(std::string(stored.begin() + 99, stored.begin() + 107), "one\r\ntwo");
}

TEST_F(EditorWindowTest, EscapeAndEnterCloseNothing) {
    ASSERT_EQ(Start(), 0);
    // A one-line box, a multi-line box and the close button itself, since a key may act
    // differently depending on the focus.
    for (const int id : {106, 124, 204}) {
        QWidget *control = Find<QWidget>(id);
        control->setFocus();
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(control, key);
            EXPECT_TRUE(m_window->isVisible()) << id << " key " << key;
        }
    }
    // In a Qt dialog, Enter in a box presses the default button. With none, it cannot set off a
    // load or a save by accident.
    for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    Click(204);
    EXPECT_FALSE(m_window->isVisible());
    // Closing also releases the data set's variant, so ReadVariant must not be used on it from
    // here on.
    EXPECT_EQ(m_file->Data().variant.vt, VT_EMPTY);
}

TEST_F(EditorWindowTest, TheThreeDateBoxesAgreeAfterStartAndAfterClear) {
    ASSERT_EQ(Start(), 0);
    EXPECT_FALSE(BoxText(119).isEmpty());
    EXPECT_EQ(BoxText(120), BoxText(119));
    EXPECT_EQ(BoxText(139), BoxText(119));
    // Two of the three boxes are changed, so they disagree before the clear and their agreement
    // afterwards means something.
    Type(119, "1/2/2003");
    Type(139, "4/5/2006");
    Click(201);
    EXPECT_NE(BoxText(119), "1/2/2003");
    EXPECT_EQ(BoxText(120), BoxText(119));
    EXPECT_EQ(BoxText(139), BoxText(119));
}

TEST_F(EditorWindowTest, TabVisitsTheControlsInTheTemplatesOrder) {
    WriteDataSets({false});
    ASSERT_EQ(Start(), 0);
    Select(0);
    Click(200);  // enables Save
    // The list stands at both ends, so the walk has to close its circle. Each text box is followed
    // by its UTF-16 check box, as in 124, 128, 125, 129, and Tab must leave the multi-line boxes
    // instead of typing a tab.
    const std::vector<int> order = {205, 200, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
                                    122, 123, 124, 128, 125, 129, 126, 130, 127, 131, 132, 133,
                                    134, 135, 136, 137, 138, 139, 202, 203, 201, 204, 205};
    Find<QWidget>(205)->setFocus();
    std::vector<int> visited = {QApplication::focusWidget()->objectName().toInt()};
    // The starting control is already noted, so one key press fewer is needed than there are
    // entries.
    for (std::size_t step = 1; step < order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName().toInt());
    }
    EXPECT_EQ(visited, order);
}

TEST_F(EditorWindowTest, DataSetTooLargeForItsSlotIsRefusedWithItsSize) {
    ASSERT_EQ(Start(), 0);
    // The boxes of three texts and of the two variant texts. The fixed text is left out, as it
    // takes 101 bytes whatever it holds.
    for (const int id : {124, 125, 126, 136, 137})
        m_window->SetText(id, std::u16string(254, u'u'));
    // Doubles the first three texts to 508 bytes each, to which come their width byte and a prefix
    // or terminator. The variant's texts have no check box, being UTF-16 in any case; 28 is the
    // variant with empty texts.
    for (const int id : {128, 129, 130})
        Find<QCheckBox>(id)->setChecked(true);
    Click(203);
    // 94 + 513 + 511 + 513 + 101 + 28 + 2 * 508 bytes
    ExpectRefusal(
        "Data set too large for its slot.\n\nIt takes 2776 bytes, 704 more than the 2072 "
        "bytes of a slot. Nothing was saved; shorten its texts.",
        0);
    EXPECT_EQ(List()->count(), 0);
}

// Two windows on one file, as two programs: each list catches up with the file at every load and
// save, so that neither writes over the other's data set.
TEST_F(EditorWindowTest, SecondWindowsAppendIsKeptAndGoneDataSetsAreRefused) {
    WriteDataSets({false});
    ASSERT_EQ(Start(), 0);
    DataSetFile otherFile(Widen(Folder()));
    RecordingSeam otherMessages;
    EditorWindow other(otherFile, otherMessages);
    ASSERT_EQ(other.Start(), 0);
    // Set directly instead of typed, because this second window is never shown.
    other.findChild<QLineEdit *>("112")->setText("29");
    QTest::mouseClick(other.findChild<QPushButton *>("203"), Qt::LeftButton);
    ASSERT_TRUE(otherMessages.messages.empty());
    const Bytes others = ReadWholeFile(DataPath());

    Type(112, "30");
    Click(203);
    ASSERT_TRUE(m_messages.messages.empty());
    // The first window knew of one data set when it started. Its new one must become the third,
    // behind the one that the other window appended in the meantime.
    ASSERT_EQ(List()->count(), 3);
    EXPECT_EQ(List()->itemText(2), "SET #3");
    EXPECT_EQ(List()->currentIndex(), 2);
    Select(2);
    Click(200);
    Type(112, "31");
    Click(202);
    ASSERT_TRUE(m_messages.messages.empty());
    const Bytes stored = ReadWholeFile(DataPath());
    ASSERT_EQ(stored.size(), 3u * kSlotSize);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 2 * kSlotSize), others);
    // The first long starts behind 1 byte of bits, 3 bytes and 6 bytes of shorts, and this is its
    // low byte.
    EXPECT_EQ(stored[2 * kSlotSize + 10], 31);

    // Plays the other program that cuts the file down to one data set while this window still
    // works on the third.
    ASSERT_TRUE(WriteWholeFile(DataPath(), Bytes(stored.begin(), stored.begin() + kSlotSize)));
    Click(202);
    ExpectRefusal(
        "The file no longer holds SET #3.\n\nIt holds 1 data set now, as the list shows; "
        "another program has changed it. Nothing was read or written.",
        kSlotSize);
    EXPECT_EQ(List()->count(), 1);
    EXPECT_EQ(List()->currentIndex(), -1);
    // The refusal brings the list up to date but leaves the boxes alone, so what was typed is not
    // lost.
    EXPECT_EQ(BoxText(112), "31");
}

TEST_F(EditorWindowTest, SaveNewOnAFullFileIsRefusedAndWritesNothing) {
    // 1036430 slots of 2072 bytes make 2147482960 bytes. That is 687 below the limit of
    // 2147483647, too little for another slot.
    const std::int64_t full = std::int64_t{kSlotsOfTheLargestFile} * kSlotSize;
    WriteDataSets({true});
    const Bytes tail = ReadWholeFile(DataPath());
    // Replaces the file just written, whose one data set becomes the last slot. All slots before
    // it are unwritten and read as zeros, so the test loads the last one.
    if (!MakeSparseFile(DataPath(), full, tail)) {
        GTEST_SKIP() << "The test folder's file system stores no sparse files; a data set file "
                        "of 2 GiB would be written whole.";
    }
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(List()->count(), kSlotsOfTheLargestFile);
    Select(kSlotsOfTheLargestFile - 1);
    Click(200);
    Type(112, "77");
    Click(203);
    ExpectRefusal(
        "The data set file is full.\n\nA new data set would take it past 2147483647 "
        "bytes, the most it can hold. Nothing was saved; save over a data set instead.",
        full);
    // The contents are compared as well as the size, since a refused save could still have written
    // over the last slot.
    EXPECT_EQ(ReadTail(DataPath(), tail.size()), tail);
    EXPECT_EQ(List()->count(), kSlotsOfTheLargestFile);
    EXPECT_EQ(List()->currentIndex(), kSlotsOfTheLargestFile - 1);

    Click(202);
    // Still the one message from the refusal: saving over an existing data set does not make the
    // file grow, so the limit does not stand in its way.
    ASSERT_EQ(m_messages.messages.size(), 1u) << "Save over the last data set still writes";
    EXPECT_EQ(SizeOnDisk(DataPath()), full);
    const Bytes last = ReadTail(DataPath(), kSlotSize);
    ASSERT_EQ(last.size(), static_cast<std::size_t>(kSlotSize));
    EXPECT_EQ(last[10], 77);
}

TEST_F(EditorWindowTest, StartThatCannotOpenTheFileShowsWhyAndCloses) {
    // A directory under the data file's name cannot be opened as a file, whatever rights the user
    // running the test has.
    ASSERT_EQ(mkdir(DataPath().c_str(), 0777), 0);
    EXPECT_EQ(Start(), ZVX_FAILURE_OPEN);
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0].text,
              "Zavrix method failed on file opening.\n\n" + SystemText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(m_messages.messages[0].caption, "INTRO");
    EXPECT_EQ(m_messages.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(m_window->isVisible());
}

}  // namespace
}  // namespace intro::test

namespace intro::test {
namespace {

// Runs one conversion that returns its text through a BSTR pointer, copies the result by its
// stored length and frees it.
template <typename Convert>
QString Converted(Convert &&convert) {
    BSTR text = nullptr;
    EXPECT_EQ(convert(&text), S_OK);
    const QString converted = QString::fromUtf16(text, SysStringLen(text));
    SysFreeString(text);
    return converted;
}

// Fields that are not passed stay zero. An impossible date fails the expectation, and the result
// is then 0 unless the call changed it.
DATE DateOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
    return date;
}

// The window at the scale factor of the run (QT_SCALE_FACTOR; these tests run at 1, 1.5 and 2).
class EditorSizes : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        // A failed start is fatal here, and the body of the test is then not run on a hidden
        // window.
        ASSERT_EQ(Start(), 0);
        const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
        // Makes sure that the requested scale is really in force, or a run at 1.5 could pass at 1
        // without notice. No setting means 1.
        EXPECT_EQ(m_window->devicePixelRatioF(), scale.isEmpty() ? 1.0 : scale.toDouble());
    }

    // The x of the box's cursor at `position`, after the box has been painted.
    static int CursorX(QLineEdit *box, int position) {
        box->setCursorPosition(position);
        // grab() paints the box at once, without waiting for the event loop, and the position is
        // asked for only then.
        box->grab();
        return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    }
};

// The longest texts that the conversions give, each for the boxes of its field. With the cursor
// at the end of the text, the text has not scrolled: the end lies as far from the start as the
// text is wide in the box's font.
TEST_F(EditorSizes, EveryBoxShowsTheLongestValueOfItsFieldWhole) {
    // The negated maximum, because min() of a floating type is its smallest positive value, not
    // its lowest.
    const double lowestDouble = -std::numeric_limits<double>::max();
    const float lowestSingle = -std::numeric_limits<float>::max();
    CY lowestCurrency{};
    lowestCurrency.int64 = INT64_MIN;
    DECIMAL lowestDecimal{};
    // All 96 bits set and 28 decimal places give -7.9228162514264337593543950335, a sign, a point
    // and 29 digits.
    lowestDecimal.scale = 28;
    lowestDecimal.sign = DECIMAL_NEG;
    lowestDecimal.Hi32 = UINT32_MAX;
    lowestDecimal.Lo64 = UINT64_MAX;
    // Both texts have two digits everywhere but use different ones, and one is PM while the other
    // is AM. In a proportional font, length alone does not tell which is wider.
    const DATE dates[] = {DateOf(2026, 12, 31, 23, 59, 59), DateOf(2026, 10, 28, 10, 58, 58)};
    const struct {
        std::vector<int> boxes;
        QString text;
    } cases[] = {
        {{106, 107, 108, 132, 133, 134, 135},
         Converted([](BSTR *t) { return VarBstrFromUI1(255, 0x0800, 0, t); })},
        {{109, 110, 111},
         Converted([](BSTR *t) { return VarBstrFromI2(INT16_MIN, 0x0800, 0, t); })},
        {{112, 113, 114},
         Converted([](BSTR *t) { return VarBstrFromI4(INT32_MIN, 0x0800, 0, t); })},
        {{115, 116}, Converted([&](BSTR *t) { return VarBstrFromR4(lowestSingle, 0x0800, 0, t); })},
        {{117, 118, 138},
         Converted([&](BSTR *t) { return VarBstrFromR8(lowestDouble, 0x0800, 0, t); })},
        {{119, 120, 139},
         Converted([&](BSTR *t) { return VarBstrFromDate(dates[0], 0x0800, 0, t); })},
        {{119, 120, 139},
         Converted([&](BSTR *t) { return VarBstrFromDate(dates[1], 0x0800, 0, t); })},
        {{121, 122},
         Converted([&](BSTR *t) { return VarBstrFromCy(lowestCurrency, 0x0800, 0, t); })},
        {{123}, Converted([&](BSTR *t) { return VarBstrFromDec(&lowestDecimal, 0x0800, 0, t); })},
    };
    // Checks by position that the conversions really gave the long forms meant here; rows that are
    // moved in the table need these indices changed.
    EXPECT_EQ(cases[2].text, "-2147483648");
    EXPECT_EQ(cases[4].text, "-1.79769313486232E+308");
    EXPECT_EQ(cases[5].text, "12/31/2026 11:59:59 PM");
    for (const auto &each : cases) {
        for (const int id : each.boxes) {
            QLineEdit *box = Find<QLineEdit>(id);
            m_window->SetText(id, each.text.toStdU16String());
            // A box that cuts the text at its length limit fails here, before any widths are
            // compared.
            ASSERT_EQ(box->text(), each.text);
            const int start = CursorX(box, 0);
            const int end = CursorX(box, static_cast<int>(each.text.size()));
            const int width = QFontMetrics(box->font()).horizontalAdvance(each.text);
            // If the box had scrolled, the start would have moved out of view and the distance
            // would come out shorter than the text. One pixel is allowed for rounding.
            EXPECT_GE(end - start, width - 1) << id << " cuts " << each.text.toStdString();
            EXPECT_LT(end, box->width()) << id;
        }
    }
}

// The sides of `box` whose frame does not show in the window's picture `window`: the middle of
// the side, within the box's outermost two device pixels, is no darker than the box's face.
std::vector<std::string> MissingFrameSides(const QImage &window, QWidget *box) {
    // Rounds inwards to the device pixels that lie wholly inside the box. At a scale of 1.5, a box
    // from 7 to 40 covers 10.5 to 60, which gives pixels 11 to 59; the last one counts as inside,
    // hence the -1.
    const qreal scale = window.devicePixelRatio();
    const QRect area(QPoint(qCeil(box->x() * scale), qCeil(box->y() * scale)),
                     QPoint(qFloor((box->x() + box->width()) * scale) - 1,
                            qFloor((box->y() + box->height()) * scale) - 1));
    const QPoint middle = area.center();
    // For each side, the pixel at its middle and the step that leads from there into the box.
    const struct {
        const char *name;
        QPoint edge;
        QPoint inward;
    } sides[] = {{"left", {area.left(), middle.y()}, {1, 0}},
                 {"right", {area.right(), middle.y()}, {-1, 0}},
                 {"top", {middle.x(), area.top()}, {0, 1}},
                 {"bottom", {middle.x(), area.bottom()}, {0, -1}}};
    constexpr int kFaceGray = 230;
    std::vector<std::string> missing;
    for (const auto &side : sides) {
        bool shown = false;
        // One dark pixel of the two is enough, since at a fractional scale the frame line may fall
        // on the second instead of the first.
        for (int depth = 0; depth < 2; ++depth)
            shown |= qGray(window.pixel(side.edge + depth * side.inward)) < kFaceGray;
        if (!shown) missing.push_back(side.name);
    }
    return missing;
}

TEST_F(EditorSizes, EveryBoxShowsItsWholeFrame) {
    // One picture of the whole window serves all boxes, so a frame that a neighbouring control
    // covers is found missing too.
    const QImage window = m_window->grab().toImage();
    for (const ControlTemplate &control : Controls()) {
        if (control.kind != ControlKind::LineEdit && control.kind != ControlKind::MultiLineEdit)
            continue;
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the names of the missing sides.
        EXPECT_EQ(MissingFrameSides(window, Find<QWidget>(control.id)), std::vector<std::string>())
            << control.id;
    }
}

}  // namespace
}  // namespace intro::test
