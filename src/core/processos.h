// Process and system routines: program versions, the computer's name and
// address, starting programs and opening files. Programs always start with
// an argument list; nothing passes through a shell.
#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The version this program was built with, "a.b.c.d".
QString versaoPrograma();

// The version carried by a program file of this system, "%d.%d.%d.%d"; an
// empty text for a file without one or a missing file (empty compares as
// smaller than any version).
QString VersaoExe(const QString& Filename);

QString NomeComputador();
// The first IPv4 address of an interface that is up and not the loopback,
// "%d.%d.%d.%d"; empty when there is none.
QString GetIP();
// The root of the system's drive.
QString UnidadeDoSistema();

// Starts a program, or opens a document with the desktop's program for it,
// without waiting. False when nothing could be started.
bool ExecutePrograma(const QString& Nome, const QStringList& Parametros = {});

// Starts a program and, with Wait, blocks until it ends. False at once when
// it cannot be started (a missing program among them). codigoSaida, when
// given and waited for, receives the exit code (-1 after a crash).
bool WinExecAndWait(const QString& programa, const QStringList& argumentos, bool Wait, int* codigoSaida = nullptr);

// Opens a file with the desktop's program for it; a missing file offers a
// search; failures are told in words through the dialog interface.
// `escolhido`, when given, receives the file the search chose.
void Exec_File(const QString& File_Path, QString* escolhido = nullptr);

// The message Exec_File shows for an outcome code; empty for the rest.
QString mensagemExecFile(int codigo, const QString& File_Path);

// The program that opens files for the desktop ("xdg-open"); tests replace it.
QString abridorArquivos();
void definirAbridorArquivos(const QString& programa);

// Other programs' windows cannot be reached by title here: nothing is done.
void FechePrograma(const QString& Programa);

}  // namespace core
