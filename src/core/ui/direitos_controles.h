// The rights holder a screen carries: disables the listed controls of its
// group that the logged-in user may not use.
#pragma once

#include <QString>

class QWidget;

namespace core {

class SessaoAcesso;

// Looks up each control of the group among the screen's children (widgets and
// actions, by object name) and disables the ones the session denies. Without a
// session (outside the program) nothing changes. Returns how many were disabled.
int aplicarDireitosControles(QWidget* tela, const QString& grupo, const SessaoAcesso* sessao);
int aplicarDireitosControles(QWidget* tela, const QString& grupo);  // the current session

}  // namespace core
