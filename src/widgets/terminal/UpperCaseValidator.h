#pragma once
#include <QValidator>

// Keeps every letter typed into an edit in capitals, as the reader-code field shows codes.
class UpperCaseValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
