#pragma once

#include <QString>
#include <QStringList>

namespace ZEL {
namespace Probe {

// What one probe run does, from its command line:
//   plugin-probe [--translate] [--create | --edit] [--id N] [--parameters LIST]
//                [--do ACTION]... [--keep-open] LIBRARY
// LIBRARY is a base name looked up in the plugins folder beside the probe
// (as the program does) or a path to the library. --create and --edit run
// the plug-in's createModel or editModel; --parameters is the stored list
// handed to editModel, its entries separated by "," (--id sets the list's
// plug-in id, the plug-in's own by default). Actions run in order on the
// plug-in's dialog:
//   load:PATH        calls the dialog's loadImageFile(PATH)
//   set:NAME=VALUE   sets the text of the line edit, or the index of the
//                    combo box, whose object name is NAME
//   press:NAME       clicks the button whose object name is NAME
//   trigger:NAME     triggers the action whose object name is NAME
//   wait:MS          lets the dialog run on for MS milliseconds
//   grab:PATH        saves a picture of the dialog as PATH
//   close            closes the dialog
// Message boxes the plug-in shows are printed and closed. Without actions
// the dialog is left to the user.
struct ProbeOptions {
    enum class Mode { Info, Create, Edit };

    QString library;
    Mode mode = Mode::Info;
    bool translate = false;
    bool hasId = false;
    int id = -1;
    QStringList parameters;
    QStringList actions;
};

// Reads the arguments after the program name. Returns false and sets error
// for an unknown option, a missing value or a missing library.
bool parseProbeOptions(const QStringList& arguments, ProbeOptions& options, QString& error);

}  // namespace Probe
}  // namespace ZEL
