#pragma once

#include <QWidget>

class QLabel;

// A form field: its label above the input, an optional hint below it, and the field's problem in red
// under it once the form was checked.
class InputField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InputField)

public:
    // Takes the input over.
    InputField(const QString &label, QWidget *input, const QString &hint = {}, QWidget *parent = nullptr);

    QWidget *input() const { return m_input; }
    QString label() const;
    void setLabel(const QString &label);
    // Shows the problem (an empty text hides it) and marks the input.
    void setProblem(const QString &problem);
    QString problem() const;

private:
    QLabel *m_label;
    QWidget *m_input;
    QLabel *m_hint;
    QLabel *m_problem;
};
