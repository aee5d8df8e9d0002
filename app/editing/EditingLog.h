#pragma once

#include <QLoggingCategory>

// Logging category "tarvo.editing" of the editing of the document: the
// operation manager and its undo records.
// Debug lines are off by default and turned on with QT_LOGGING_RULES, for
// example "tarvo.editing.debug=true"; warnings are on.
Q_DECLARE_LOGGING_CATEGORY(lcEditing)
