#include "app/ProgramSettings.h"

namespace reelwise {

SettingsPlace ProgramSettingsPlace(const QString& programPath, CopyKind kind, FileSystem& files)
{
    return ChooseSettingsPlace(programPath.toUtf8().toStdString(), kind, files);
}

}  // namespace reelwise
