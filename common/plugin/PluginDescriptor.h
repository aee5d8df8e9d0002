#pragma once

#include <QString>

namespace ZEL {

// What a plug-in reports about itself.
struct PluginDescriptor {
    // Maker label; the host never reads it.
    QString author;
    // Translated label, set by the plug-in's retranslate(); shown as the
    // plug-in button's text.
    QString displayName;
    // Untranslated key; names the plug-in's folder, translation and icon.
    QString key;
    // Plug-in group: 0, 1 or 2. Any other value makes the host drop the
    // plug-in.
    int category = 0;
    // Equal to the number in front of the library's file name; written into
    // the provenance record of every model the plug-in makes.
    int id = -1;
};

}  // namespace ZEL
