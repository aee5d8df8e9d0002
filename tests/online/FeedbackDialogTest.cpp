// The feedback center: what it sends, what it tells the user, and its
// attached pictures.

#include "OnlineTestSupport.h"
#include "support/TestPaths.h"

#include "app/online/AttachPictureWidget.h"
#include "app/online/FeedbackDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The fields of one call to the sender, in the order the sender receives them: title, text, type
// and contact.
struct Sent {
    QString title, text, type, contact;
};

// Picture i is 40 + 10*i pixels wide and 30 high, so every picture is wider than it is tall and
// the pictures differ in size.
QStringList makePictures(int n)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("pictures"));
    QStringList files;
    for (int i = 0; i < n; ++i) {
        QImage image(40 + 10 * i, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString file = dir + QStringLiteral("/p%1.png").arg(i);
        image.save(file);
        files << file;
    }
    return files;
}

// These come in child order, not by their id property, which is why the four-picture test sorts
// them first.
QList<AttachPictureWidget*> thumbnails(FeedbackDialog& d)
{
    return d.findChildren<AttachPictureWidget*>();
}

}  // namespace

TEST(FeedbackDialog, SendsTheShownTabAndTheContact)
{
    FeedbackDialog d(nullptr, nullptr);
    QList<Sent> sent;
    // The sender receives the title, text, type and contact, plus a message it can fill. Its
    // return value is the send status that the dialog acts on.
    d.setSender([&](const QString& t, const QString& c, const QString& type, const QString& who,
                    QString&) {
        sent.append({t, c, type, who});
        return 0;  // not sent: the fields stay for another try
    });
    MessageRecorder messages;

    // Both tabs have a field of each name, so two of each are found.
    auto titles = d.findChildren<QLineEdit*>(QStringLiteral("AddEditor"));
    auto texts = d.findChildren<QTextEdit*>(QStringLiteral("ContentTextEdit"));
    ASSERT_EQ(titles.size(), 2);
    // The problem fields are first, the suggestion fields second.
    titles[0]->setText("crash");
    texts[0]->setPlainText("it fell over");
    titles[1]->setText("idea");
    texts[1]->setPlainText("more colours");
    d.findChild<QComboBox*>(QStringLiteral("ContactCombobox"))->setCurrentIndex(1);
    d.findChild<QLineEdit*>(QStringLiteral("EmailEditor"))->setText("12345");
    // The contact text combines the combobox index with the typed value.
    EXPECT_EQ(d.contactText(), QStringLiteral("contact_type:1  contact_value:12345"));

    auto tabs = d.findChildren<QPushButton*>(QStringLiteral("FEEDBACK_TAB"));
    ASSERT_EQ(tabs.size(), 2);
    // The commit sends only the fields of the tab shown, so the suggestion goes first and the
    // feedback second.
    tabs[1]->click();  // suggestion
    d.slotCommit();
    tabs[0]->click();  // back to feedback
    d.slotCommit();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].title, QStringLiteral("idea"));
    EXPECT_EQ(sent[0].text, QStringLiteral("more colours"));
    EXPECT_EQ(sent[1].title, QStringLiteral("crash"));
    EXPECT_EQ(sent[1].text, QStringLiteral("it fell over"));
    // The feedback tab sends an empty type.
    EXPECT_TRUE(sent[1].type.isEmpty());
    EXPECT_EQ(sent[1].contact, QStringLiteral("contact_type:1  contact_value:12345"));
    // The fields stay after a failed send.
    EXPECT_EQ(titles[0]->text(), QStringLiteral("crash"));
}

TEST(FeedbackDialog, TellsTheOutcome)
{
    // Sent: nothing shown. Refused: the service's message. Otherwise a
    // warning. The dialog stays open with what was typed in every case.
    const struct {
        int status;
        bool pictures;
        const char* title;
        const char* textPart;
    } cases[] = {
        {1, false, nullptr, nullptr},
        {1, true, nullptr, nullptr},
        {-3, false, "Error", "Too many today"},
        {0, false, "feedback center", "could not be sent"},
        {-1, false, "feedback center", "could not be sent"},
        {-3, true, "Error", "Too many today"},
    };
    // Each case builds its own dialog. The sender captures c by reference, which stays valid
    // because the dialog dies within the same iteration.
    for (const auto& c : cases) {
        FeedbackDialog d(nullptr, nullptr);
        d.setSender([&](const QString&, const QString&, const QString&, const QString&,
                        QString& msg) {
            msg = QStringLiteral("Too many today");
            return c.status;
        });
        if (c.pictures) {
            const QStringList files = makePictures(1);
            // The chooser replaces the file dialog and returns the prepared files, so no window
            // opens.
            d.setFileChooser([&](QWidget*) { return files; });
            d.slotAddPictures();
        }
        // The dialog is shown first so the check that it stays visible means something.
        d.show();
        auto* title = d.findChildren<QLineEdit*>(QStringLiteral("AddEditor")).value(0);
        ASSERT_TRUE(title);
        title->setText("crash");
        MessageRecorder messages;
        d.slotCommit();
        if (c.title) {
            ASSERT_EQ(messages.shown.size(), 1) << c.status;
            EXPECT_EQ(messages.shown[0].title, QString::fromLatin1(c.title)) << c.status;
            EXPECT_TRUE(messages.shown[0].text.contains(QLatin1String(c.textPart)))
                << c.status << ": " << messages.shown[0].text.toStdString();
        } else {
            EXPECT_TRUE(messages.shown.isEmpty()) << c.status;
        }
        EXPECT_TRUE(d.isVisible()) << c.status;
        EXPECT_EQ(title->text(), QStringLiteral("crash")) << c.status;
        // The attached pictures are kept after every outcome, not only after a failure.
        EXPECT_EQ(d.pictureCount(), c.pictures ? 1 : 0) << c.status;
    }
}

TEST(FeedbackDialog, TitleStripShowsTheTitleAndClosesTheDialog)
{
    FeedbackDialog d(nullptr, nullptr);
    d.show();
    auto* strip = d.findChild<QWidget*>(QStringLiteral("TITLE"));
    ASSERT_TRUE(strip);
    // This attribute lets a style sheet paint the strip's background.
    EXPECT_TRUE(strip->testAttribute(Qt::WA_StyledBackground));
    auto* title = strip->findChild<QLabel*>(QStringLiteral("TitleLabel"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("feedback center"));
    EXPECT_TRUE(title->isVisible());
    EXPECT_TRUE(strip->findChild<QPushButton*>(QStringLiteral("ICON")));
    auto* close = strip->findChild<QPushButton*>(QStringLiteral("CLOSE"));
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    EXPECT_GT(close->width(), 0);
    // Clicking close hides the dialog.
    close->click();
    EXPECT_FALSE(d.isVisible());
}

TEST(FeedbackDialog, AtMostFourPictures)
{
    FeedbackDialog d(nullptr, nullptr);
    const QStringList files = makePictures(6);
    QStringList offer = files.mid(0, 1);
    d.setFileChooser([&](QWidget*) { return offer; });
    d.slotAddPictures();
    offer = files;  // six chosen with one attached: the first three fit
    d.slotAddPictures();
    EXPECT_EQ(d.pictureCount(), 4);
    ASSERT_EQ(thumbnails(d).size(), 4);

    MessageRecorder messages;
    // The chooser still offers six, but with four attached the dialog only warns and attaches
    // nothing.
    d.slotAddPictures();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("at most four pictures added"));
    EXPECT_EQ(d.pictureCount(), 4);

    // Removing the second thumbnail renumbers the later ones and frees a place.
    auto thumbs = thumbnails(d);
    // Sorting by id gives the order in which the pictures were attached.
    std::sort(thumbs.begin(), thumbs.end(), [](QWidget* a, QWidget* b) {
        return a->property("id").toInt() < b->property("id").toInt();
    });
    thumbs[1]->findChild<QPushButton*>(QStringLiteral("CLOSE_SMALL"))->click();
    EXPECT_EQ(d.pictureCount(), 3);
    // The former ids 2 and 3 become 1 and 2, so the ids stay consecutive from 0.
    EXPECT_EQ(thumbs[2]->property("id").toInt(), 1);
    EXPECT_EQ(thumbs[3]->property("id").toInt(), 2);
    // Two are offered with three attached, so only the first fits and the count is four again.
    offer = files.mid(0, 2);
    d.slotAddPictures();
    EXPECT_EQ(d.pictureCount(), 4);
    // A wide picture is scaled along its width.
    EXPECT_EQ(thumbs[0]->thumbnail().width(), 100);
}

TEST(FeedbackDialog, CancelEmptiesTheFieldsAndKeepsThePictures)
{
    FeedbackDialog d(nullptr, nullptr);
    const QStringList files = makePictures(1);
    d.setFileChooser([&](QWidget*) { return files; });
    d.slotAddPictures();
    d.show();
    for (QLineEdit* e : d.findChildren<QLineEdit*>())
        e->setText("x");
    for (QTextEdit* e : d.findChildren<QTextEdit*>())
        e->setPlainText("y");
    // Cancel hides the dialog and empties every text field, while the attached picture stays.
    d.slotCancel();
    EXPECT_FALSE(d.isVisible());
    for (QLineEdit* e : d.findChildren<QLineEdit*>())
        EXPECT_TRUE(e->text().isEmpty());
    for (QTextEdit* e : d.findChildren<QTextEdit*>())
        EXPECT_TRUE(e->toPlainText().isEmpty());
    EXPECT_EQ(d.pictureCount(), 1);
}
