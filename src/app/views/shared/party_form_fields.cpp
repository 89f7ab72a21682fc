/*
 * Builds the party form as a two-column grid of labelled inputs and converts between those inputs
 * and a PartyForm value. The constructor fills each input from an initial PartyForm. form() reads
 * the inputs back. check() runs checkPartyForm on that snapshot and shows each message on its
 * field. field() and setText() find an input by the object name given at construction, so those
 * names ("name", "phone", "gstNumber" and so on) act as lookup keys. SavedView is a separate
 * confirmation panel whose Done button is re-emitted as done().
 */
#include "views/shared/party_form_fields.h"

#include "components/app_theme.h"
#include "components/input_field.h"
#include "components/material_icon.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name set here is the key that field() and setText() later match on.
QLineEdit *line(const QString &text, const char *name)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Fixed at 64 px high. Tab moves focus instead of inserting a tab character, so keyboard users can
// leave the address and notes boxes.
QPlainTextEdit *twoLines(const QString &text, const char *name)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(64);
    return edit;
}

// Reads text from whichever editor type the field wraps. Any other input, such as the status combo
// box, yields an empty string.
QString textOf(const InputField *field)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(field->input()))
        return edit->text();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(field->input()))
        return edit->toPlainText();
    return {};
}

} // namespace

PartyFormFields::PartyFormFields(PartyKind kind, const PartyForm &initial, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // Only the name label depends on the party kind; the other labels are fixed, with " *" marking
    // phone and address.
    m_name = new InputField(partyNameLabel(kind), line(initial.name, "name"), {}, this);
    auto *phone = line(initial.phone, "phone");
    // This is an input-method hint for on-screen keyboards; it does not filter typed characters.
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone = new InputField(QStringLiteral("Phone *"), phone, {}, this);
    m_email = new InputField(QStringLiteral("Email"), line(initial.email, "email"), {}, this);
    m_gst = new InputField(QStringLiteral("GST Number"), line(initial.gstNumber, "gstNumber"), {}, this);
    m_address = new InputField(QStringLiteral("Address *"), twoLines(initial.address, "address"), {}, this);
    m_notes = new InputField(QStringLiteral("Notes"), twoLines(initial.notes, "notes"), {}, this);
    auto *status = new QComboBox();
    status->setObjectName(QStringLiteral("status"));
    status->addItems({QStringLiteral("Active"), QStringLiteral("Inactive")});
    // Index 0 is Active and index 1 is Inactive. form() relies on the same order when it maps
    // index 0 back to isActive.
    status->setCurrentIndex(initial.isActive ? 0 : 1);
    // combobox-popup: 0 shows the popup as a plain list below the box.
    status->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_status = new InputField(QStringLiteral("Status"), status, {}, this);

    // Rows 0 and 1 pair two fields side by side, address and notes span both columns, and status
    // sits alone in column 0. Equal stretch keeps each column at half the width.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    grid->addWidget(m_name, 0, 0);
    grid->addWidget(m_phone, 0, 1);
    grid->addWidget(m_email, 1, 0);
    grid->addWidget(m_gst, 1, 1);
    grid->addWidget(m_address, 2, 0, 1, 2);
    grid->addWidget(m_notes, 3, 0, 1, 2);
    grid->addWidget(m_status, 4, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

// A snapshot of what is on screen now. Nothing is checked here, so fields can be empty or
// malformed.
PartyForm PartyFormFields::form() const
{
    PartyForm form;
    form.name = textOf(m_name);
    form.phone = textOf(m_phone);
    form.email = textOf(m_email);
    form.gstNumber = textOf(m_gst);
    form.address = textOf(m_address);
    form.notes = textOf(m_notes);
    // The static cast holds because the constructor builds m_status around a QComboBox.
    form.isActive = static_cast<QComboBox *>(m_status->input())->currentIndex() == 0;
    return form;
}

// Each checked field has its message set or cleared on every call, so a problem fixed since the
// last check disappears. Notes and status never get a message. The result comes from
// problems.ok(), not from the fields.
bool PartyFormFields::check()
{
    const PartyFormProblems problems = checkPartyForm(m_kind, form());
    m_name->setProblem(problems.name.value_or(QString()));
    m_phone->setProblem(problems.phone.value_or(QString()));
    m_email->setProblem(problems.email.value_or(QString()));
    m_gst->setProblem(problems.gstNumber.value_or(QString()));
    m_address->setProblem(problems.address.value_or(QString()));
    return problems.ok();
}

// A linear search over the seven fields by input object name. For example, "phone" returns
// m_phone, while "gst" returns nullptr because the key is "gstNumber".
InputField *PartyFormFields::field(const char *name) const
{
    for (InputField *f : {m_name, m_phone, m_email, m_gst, m_address, m_notes, m_status}) {
        if (f->input()->objectName() == QLatin1String(name))
            return f;
    }
    return nullptr;
}

// The name must match a field, because field()'s result is dereferenced without a check. A name
// that matches the status combo box leaves it unchanged.
void PartyFormFields::setText(const char *name, const QString &text)
{
    InputField *f = field(name);
    if (auto *edit = qobject_cast<QLineEdit *>(f->input()))
        edit->setText(text);
    else if (auto *edit = qobject_cast<QPlainTextEdit *>(f->input()))
        edit->setPlainText(text);
}

// A centred column: a check icon inside a circle, the title, the message, a gap, then a Done
// button whose click is forwarded as done().
SavedView::SavedView(const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("savedView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 8);
    layout->setSpacing(10);
    auto *mark = new QLabel(this);
    mark->setFixedSize(72, 72);
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(material_icon::pixmap(QStringLiteral("check_circle"), AppTheme::success(), 44));
    mark->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 36px;").arg(AppTheme::successSoft().name()));
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("savedTitle"));
    heading->setStyleSheet(
        QStringLiteral("font-size: 20px; font-weight: 700; color: %1; background: transparent;")
            .arg(AppTheme::text().name()));
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("savedMessage"));
    text->setStyleSheet(QStringLiteral("font-size: 14px; color: %1; background: transparent;")
                            .arg(AppTheme::mutedText().name()));
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    done->setMinimumWidth(140);
    connect(done, &QPushButton::clicked, this, &SavedView::done);
    layout->addWidget(done, 0, Qt::AlignHCenter);
}
