#include "menubar/qt/QtSecretPrompt.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace keelbar {

namespace {

QString fromUTF8(const std::string& text) {
    return QString::fromStdString(text);
}

// A label that shows `text` as it is: names and messages come from the VPN's profile.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Takes out what `edit` holds, into `value` when one is given: the edit emptied, with no undo
// step left, and every other copy of the text this made overwritten.
void takeText(QLineEdit& edit, std::string* value) {
    QString text = edit.text();
    // The edit lets go of its text, which `text` now holds alone.
    edit.clear();
    QByteArray utf8 = text.toUtf8();
    if (value) value->assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::fill(text.begin(), text.end(), QChar(u'\0'));
    std::fill(utf8.begin(), utf8.end(), '\0');
}

}  // namespace

QtSecretPrompt::~QtSecretPrompt() {
    for (auto& [id, open] : open_) {
        for (auto& [key, edit] : open.fields) {
            if (edit) takeText(*edit, nullptr);
        }
        delete open.dialog;
    }
}

void QtSecretPrompt::ask(const SecretRequest& request,
                         std::function<void(std::optional<SecretValues>)> answer) {
    // One window a profile: the one open for it is answered with none first.
    std::vector<std::uint64_t> replaced;
    for (const auto& [id, open] : open_) {
        if (id == request.id || open.profileID == request.profileID) replaced.push_back(id);
    }
    for (const auto id : replaced) finish(id, false);

    Open& open = open_[request.id];
    open.profileID = request.profileID;
    open.answer = std::move(answer);
    open.dialog = makeDialog(request, open);
    const std::uint64_t id = request.id;
    QObject::connect(open.dialog, &QDialog::finished, open.dialog,
                     [this, id](int result) { finish(id, result == QDialog::Accepted); });
    open.dialog->show();
    open.dialog->raise();
    open.dialog->activateWindow();
}

void QtSecretPrompt::cancel(std::uint64_t id) {
    takeOut(id, nullptr);
}

QDialog* QtSecretPrompt::makeDialog(const SecretRequest& request, Open& open) {
    auto* dialog = new QDialog;
    dialog->setModal(false);
    const QString headline = fromUTF8(translator_.translate(
        // TRANSLATORS: the title of the window that asks for a VPN's password; %1 is its name.
        "\u201c%1\u201d needs a password", {request.profileName}));
    dialog->setWindowTitle(headline);
    dialog->setWindowIcon(QApplication::windowIcon());

    auto* title = plainLabel(headline, dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    if (!request.message.empty()) {
        auto* message = plainLabel(fromUTF8(request.message), dialog);
        message->setWordWrap(true);
        text->addWidget(message);
    }
    auto* form = new QFormLayout;
    QLineEdit* firstEmpty = nullptr;
    for (const auto& field : request.fields) {
        auto* edit = new QLineEdit(dialog);
        edit->setObjectName(fromUTF8(field.key));
        edit->setMinimumWidth(240);
        if (field.masked) {
            edit->setEchoMode(QLineEdit::Password);
            // Nothing typed may be learnt, suggested back or shown by an input method.
            edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                      Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        } else {
            edit->setText(fromUTF8(field.initial));
        }
        if (!firstEmpty && edit->text().isEmpty()) firstEmpty = edit;
        auto* label = plainLabel(fromUTF8(field.label), dialog);
        label->setBuddy(edit);
        form->addRow(label, edit);
        open.fields.emplace_back(field.key, edit);
    }
    text->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* connect = buttons->button(QDialogButtonBox::Ok);
    connect->setText(fromUTF8(translator_.translate(
        // TRANSLATORS: the button that connects the VPN with the password typed.
        "Connect")));
    connect->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(fromUTF8(translator_.translate("Cancel")));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    text->addWidget(buttons);

    auto* layout = new QHBoxLayout(dialog);
    if (const QIcon icon = QApplication::windowIcon(); !icon.isNull()) {
        auto* picture = new QLabel(dialog);
        picture->setPixmap(icon.pixmap(48));
        picture->setAlignment(Qt::AlignTop);
        layout->addWidget(picture);
    }
    layout->addLayout(text);
    if (firstEmpty) firstEmpty->setFocus();
    return dialog;
}

void QtSecretPrompt::finish(std::uint64_t id, bool connect) {
    SecretValues values;
    auto open = takeOut(id, connect ? &values : nullptr);
    if (!open) return;
    // Taken out first: the answer may ask again.
    if (connect) {
        open->answer(std::move(values));
    } else {
        open->answer(std::nullopt);
    }
}

std::optional<QtSecretPrompt::Open> QtSecretPrompt::takeOut(std::uint64_t id,
                                                            SecretValues* values) {
    const auto found = open_.find(id);
    if (found == open_.end()) return std::nullopt;
    Open open = std::move(found->second);
    open_.erase(found);
    for (auto& [key, edit] : open.fields) {
        if (!edit) continue;
        takeText(*edit, values ? &(*values)[key] : nullptr);
    }
    if (open.dialog) {
        // Its own answer is given here, not by its closing.
        QObject::disconnect(open.dialog, &QDialog::finished, nullptr, nullptr);
        open.dialog->hide();
        open.dialog->deleteLater();
    }
    return open;
}

}  // namespace keelbar
