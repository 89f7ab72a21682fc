#pragma once

#include "models/party_checks.h"

#include <QWidget>

class InputField;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The fields of the buyer and seller forms: name and phone on one row, e-mail and GST number on the
// next, then address, notes and status.
class PartyFormFields final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PartyFormFields)

public:
    PartyFormFields(PartyKind kind, const PartyForm &initial, QWidget *parent = nullptr);

    PartyForm form() const;
    // Shows each field's problem; true when there is none.
    bool check();

    InputField *field(const char *name) const;
    void setText(const char *name, const QString &text);

private:
    PartyKind m_kind;
    InputField *m_name;
    InputField *m_phone;
    InputField *m_email;
    InputField *m_gst;
    InputField *m_address;
    InputField *m_notes;
    InputField *m_status;
};

// The view a buyer or seller form changes to after a save: a green check mark, a title, the message and
// "Done", which closes the dialog.
class SavedView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SavedView)

public:
    SavedView(const QString &title, const QString &message, QWidget *parent = nullptr);

signals:
    void done();
};
