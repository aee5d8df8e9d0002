#pragma once

#include <QCoreApplication>
#include <QString>

// The slicer refuses a run whose settings a printer cannot follow, and says
// so in its own terms: the name it takes the value under, the value and its
// bounds in its own units, in English, for example
//   setting "layerThickness" is 50000, outside what a printer can do
//   (10 to 10000 micrometres)
// This tells the user the same in the program's language and in the terms
// of the settings dialogs: the label of the setting the value comes from,
// the value and the bounds in the unit that label shows (millimetres for
// the slicer's micrometres, the bed's whole width for the half the slicer
// takes). A value the print tab works out from several settings (the line
// width, the number of wall or solid layers, a line spacing, the first
// layer's air gap) is named with the labels of the settings it comes from.
// The slicer's refusals of the model (larger than the printer, too many
// layers, nothing to print) and its reports of a run it could not finish
// are told in the program's language too, naming a setting to change by its
// label. The checks themselves stay with the slicer.
class SlicerRefusal {
    Q_DECLARE_TR_FUNCTIONS(SlicerRefusal)

public:
    // The user's words for what the slicer wrote after "CuraEngine: ";
    // the slicer's own text when it is none of the refusals above (a fault
    // in what the print tab sent, which the user cannot mend) or names a
    // setting the print tab does not send. The labels are read from the
    // settings store, which must hold the settings.
    static QString wording(const QString& slicerText);
};
