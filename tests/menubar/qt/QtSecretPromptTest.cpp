/*
 * Drives the password prompt through its real widgets: each test asks with a request, finds the
 * resulting dialog among the application's top-level windows, types or clicks, and checks what the
 * callback received. Callbacks append to a vector, so an empty vector means unanswered, while one
 * holding nullopt means answered with no values. Events are sent synchronously and no event loop
 * runs, so widgets due for deferred deletion go away when the helper that lists the dialogs
 * flushes them. Tests therefore have to read a closed window's fields before listing dialogs
 * again.
 */
#include "menubar/qt/QtSecretPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

namespace keelbar {
namespace {

const Untranslated english;

// Only the username arrives filled in; the two masked fields start empty. The id defaults to 1,
// which is the number the tests pass to cancel.
SecretRequest officeRequest(std::uint64_t id = 1) {
    return {id,
            "2b0c3b5e-office",
            "Office",
            "vpn",
            "The server asks for your password and the code from your token.",
            {{"username", SecretField::Kind::username, "Username", false, "alice"},
             {"password", SecretField::Kind::password, "Password", true, ""},
             {"otp", SecretField::Kind::oneTimeCode, "One-time code", true, ""}}};
}

// The prompt's windows on screen, deleted ones gone.
std::vector<QDialog*> shownDialogs() {
    // Without a running event loop, deferred deletes stay queued. Flushing them here also turns a
    // QPointer to a deleted widget null, which the cancel test relies on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            dialogs.push_back(dialog);
        }
    }
    return dialogs;
}

// Looks the field up by object name, which has to equal the request's field key; the result is
// null when no such child exists.
QLineEdit* field(QDialog* dialog, const char* key) {
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(key));
}

QPushButton* button(QDialog* dialog, QDialogButtonBox::StandardButton which) {
    return dialog->findChild<QDialogButtonBox*>()->button(which);
}

class QtSecretPromptTest : public ::testing::Test {
  protected:
    // The callback writes into the fixture, which outlives the prompt local to a test body, so an
    // answer given while the prompt is destroyed still has a place to go.
    std::function<void(std::optional<SecretValues>)> recorder() {
        return [this](std::optional<SecretValues> values) { answers.push_back(values); };
    }
    // By now the test body's prompt has been destroyed, so a window still visible here fails the
    // test that left it.
    void TearDown() override { EXPECT_TRUE(shownDialogs().empty()); }

    std::vector<std::optional<SecretValues>> answers;
};

TEST_F(QtSecretPromptTest, ShowsOneWindowWithAFieldARowMaskedWhereAsked) {
    // The tray's windows show the program's icon.
    const QIcon before = QApplication::windowIcon();
    // The icon is application-wide, so it is set just around the ask and then put back for the
    // other tests in the process.
    QApplication::setWindowIcon(QIcon(QStringLiteral(KEELBAR_APPLICATION_ICON)));
    QtSecretPrompt prompt(english);
    prompt.ask(officeRequest(), recorder());
    QApplication::setWindowIcon(before);
    const auto dialogs = shownDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    QDialog* dialog = dialogs[0];
    EXPECT_FALSE(dialog->isModal());
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("\u201cOffice\u201d needs a password"));
    EXPECT_EQ(field(dialog, "username")->text(), QStringLiteral("alice"));
    EXPECT_EQ(field(dialog, "username")->echoMode(), QLineEdit::Normal);
    for (const char* key : {"password", "otp"}) {
        SCOPED_TRACE(key);
        QLineEdit* masked = field(dialog, key);
        EXPECT_EQ(masked->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(masked->text().isEmpty());
        const Qt::InputMethodHints hints = masked->inputMethodHints();
        // Password echo only hides the text on screen; these hints ask input methods not to store,
        // predict or show it.
        EXPECT_TRUE(hints.testFlag(Qt::ImhSensitiveData));
        EXPECT_TRUE(hints.testFlag(Qt::ImhNoPredictiveText));
        EXPECT_TRUE(hints.testFlag(Qt::ImhHiddenText));
    }
    EXPECT_TRUE(button(dialog, QDialogButtonBox::Ok)->isDefault());
    EXPECT_EQ(button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("Connect"));

    QDir().mkpath(QStringLiteral(KEELBAR_TEST_OUTPUT_DIR));
    dialog->grab().save(QStringLiteral(KEELBAR_TEST_OUTPUT_DIR "/secret-prompt.png"));
    prompt.cancel(1);
}

TEST_F(QtSecretPromptTest, ConnectAnswersTheTypedValuesOnceAndEmptiesTheFields) {
    QtSecretPrompt prompt(english);
    prompt.ask(officeRequest(), recorder());
    QDialog* dialog = shownDialogs().at(0);
    QPointer<QLineEdit> password = field(dialog, "password");
    QPointer<QLineEdit> username = field(dialog, "username");
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    QTest::keyClicks(field(dialog, "otp"), QStringLiteral("123456"));
    button(dialog, QDialogButtonBox::Ok)->click();
    // A second press, as a double click makes, answers nothing more.
    button(dialog, QDialogButtonBox::Ok)->click();

    // Alice was never typed: a prefilled value is answered like a typed one. A second click that
    // answered again would make this vector two long.
    EXPECT_EQ(answers, (std::vector<std::optional<SecretValues>>{SecretValues{
                           {"username", "alice"}, {"password", "s3cret"}, {"otp", "123456"}}}));
    ASSERT_TRUE(password);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_TRUE(username->text().isEmpty());
    // A line edit can keep an undo history, so an empty text alone does not prove that the secret
    // cannot be brought back.
    password->undo();
    EXPECT_TRUE(password->text().isEmpty());
}

struct Dismissal {
    const char* name;
    std::function<void(QDialog*)> dismiss;
};

// Adds the parameter to the shared fixture, so the recorder and the check for leftover windows
// apply to each way of dismissing too.
class DismissedPrompt : public QtSecretPromptTest,
                        public ::testing::WithParamInterface<Dismissal> {};

TEST_P(DismissedPrompt, AnswersNoneOnceAndEmptiesTheFields) {
    QtSecretPrompt prompt(english);
    prompt.ask(officeRequest(), recorder());
    QDialog* dialog = shownDialogs().at(0);
    QPointer<QLineEdit> password = field(dialog, "password");
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    GetParam().dismiss(dialog);
    EXPECT_EQ(answers, (std::vector<std::optional<SecretValues>>{std::nullopt}));
    ASSERT_TRUE(password);
    EXPECT_TRUE(password->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DismissedPrompt,
    ::testing::Values(
        Dismissal{"cancel",
                  [](QDialog* dialog) { button(dialog, QDialogButtonBox::Cancel)->click(); }},
        Dismissal{"escape", [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        Dismissal{"windowClosed",
                  [](QDialog* dialog) {
                      // Sent directly, the close event is handled before sendEvent returns, so the
                      // answer is already recorded when the test checks it.
                      QCloseEvent close;
                      QApplication::sendEvent(dialog, &close);
                  }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(QtSecretPromptTest, ASecondRequestForTheProfileReplacesTheFirst) {
    QtSecretPrompt prompt(english);
    // Request 1 gets its own vector, so its answer cannot be mistaken for one to request 2 or 3.
    std::vector<std::optional<SecretValues>> first;
    prompt.ask(officeRequest(1), [&](auto values) { first.push_back(values); });
    SecretRequest home = officeRequest(2);
    home.profileID = "9f1d-home";
    home.profileName = "Home";
    prompt.ask(home, recorder());
    ASSERT_EQ(shownDialogs().size(), 2u);

    prompt.ask(officeRequest(3), recorder());
    // Request 3 shares request 1's profileID, so request 1 is answered with nullopt at once.
    // Request 2 has another profileID and keeps its window, which leaves two on screen.
    EXPECT_EQ(first, (std::vector<std::optional<SecretValues>>{std::nullopt}));
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(shownDialogs().size(), 2u);

    // The first's window is gone: what the second's window is given answers the second.
    QDialog* office = nullptr;
    for (QDialog* dialog : shownDialogs()) {
        if (dialog->windowTitle().contains(QStringLiteral("Office"))) office = dialog;
    }
    ASSERT_NE(office, nullptr);
    QTest::keyClicks(field(office, "password"), QStringLiteral("again"));
    button(office, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(first.size(), 1u);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->at("password"), "again");
    // Home is still open; cancelling it by its id leaves no window for TearDown to find.
    prompt.cancel(2);
}

TEST_F(QtSecretPromptTest, CancelClosesTheWindowWithoutAnswering) {
    QtSecretPrompt prompt(english);
    prompt.ask(officeRequest(), recorder());
    QPointer<QLineEdit> password = field(shownDialogs().at(0), "password");
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    prompt.cancel(1);
    // Cancelled again, or a request never asked: nothing happens.
    prompt.cancel(1);
    prompt.cancel(42);
    // Listing the dialogs also runs the deferred deletes, so this has to come before the check
    // that the password field is gone.
    EXPECT_TRUE(shownDialogs().empty());
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(password);
}

}  // namespace
}  // namespace keelbar
