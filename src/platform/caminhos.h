// The program folder and the mapping of the Windows paths the program's
// files and settings carry ("ini\com.ini", "C:\Ombrisa\Server\BD\BASE.fdb").
#pragma once

#include <QString>

namespace platform {

// The program's folder; the run script and tests may point it elsewhere.
QString sDiretorioAplicacao();
// The running program's file, the same with or without the application object.
QString arquivoDoPrograma();
void definirDiretorioAplicacao(const QString& pasta);

// The folder that stands for drive C:; a setting, by default "C" under the program folder.
QString raizC();
void definirRaizC(const QString& pasta);

// "C:\a\b" lies under raizC(); "ini\com.ini" under the program folder; a
// path already in this system's form stays. Each existing component is
// matched without regard to case, as on Windows.
QString mapearCaminho(const QString& caminho);

}  // namespace platform
