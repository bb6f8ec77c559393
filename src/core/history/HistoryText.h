#pragma once

#include "core/history/HistoryStep.h"

#include <QString>

// The captions of Edit, Undo and Redo, naming the step they act on
// ("Undo Save of Jane Doe", "Redo Import of 2,000 Contacts"), translated.
namespace HistoryText {

// "Undo" alone when there is no step.
QString UndoCaption(const HistoryStep *step);
QString RedoCaption(const HistoryStep *step);

} // namespace HistoryText
