/*
 * Walks the argument list once and fills options in place. Flags set fields, value options take
 * the next argument, and the first argument not starting with "--" becomes the library. It stops
 * at the first error, leaving its message in error and options partly filled. A later mode flag
 * overrides an earlier one, so "--create --edit" gives Edit.
 */
#include "tools/plugin-probe/ProbeOptions.h"

namespace ZEL {
namespace Probe {

bool parseProbeOptions(const QStringList& arguments, ProbeOptions& options, QString& error)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Takes the value by advancing i, so the outer loop does not read the value again as an
        // option or as the library.
        auto value = [&](QString& out) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            out = arguments[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--create")) {
            options.mode = ProbeOptions::Mode::Create;
        } else if (a == QLatin1String("--edit")) {
            options.mode = ProbeOptions::Mode::Edit;
        } else if (a == QLatin1String("--translate")) {
            options.translate = true;
        } else if (a == QLatin1String("--id")) {
            if (!value(v))
                return false;
            bool ok = false;
            // toInt fails on text such as "x" or an empty value; "12" gives 12.
            options.id = v.toInt(&ok);
            if (!ok) {
                error = QStringLiteral("--id needs a number");
                return false;
            }
            options.hasId = true;
        } else if (a == QLatin1String("--parameters")) {
            if (!value(v))
                return false;
            // Empty entries are kept, so "a,,b" gives three parameters with an empty middle one.
            options.parameters = v.split(QLatin1Char(','));
        } else if (a == QLatin1String("--do")) {
            if (!value(v))
                return false;
            options.actions << v;
        } else if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else if (options.library.isEmpty()) {
            options.library = a;
        } else {
            error = QStringLiteral("only one library, not %1").arg(a);
            return false;
        }
    }
    // Reached only when no error was hit, so the library check runs after all options have been
    // read.
    if (options.library.isEmpty()) {
        error = QStringLiteral("no plug-in library named");
        return false;
    }
    return true;
}

}  // namespace Probe
}  // namespace ZEL
