#pragma once

#include <QString>

// A text as an SQL string literal: wrapped in single quotes, inner quotes
// doubled (O'Brien becomes 'O''Brien'). Values normally travel as bound
// parameters; this is for the rare SQL text that must carry a literal.
QString SqlQuote(const QString &text);
