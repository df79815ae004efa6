// Salted one-way password hashes (PBKDF2-HMAC-SHA256) for the passwords the
// program only checks: the access-control logins and the cash desks.
#pragma once

#include <QString>

namespace core {

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64), at
// most 100 characters; every call draws a new salt.
QString gerarHashSenha(const QString& senha, int iteracoes = 600000);

// A stored hash may ask for at most this many iterations: a row written with a
// huge count would hold every login for minutes.
constexpr int kMaximoIteracoesSenha = 2000000;

// False for a wrong password and for a text that is no such hash (one whose
// iteration count is above the bound included).
bool verificarHashSenha(const QString& senha, const QString& hash);

// Tells a stored hash from a value of another form (a Cript text carried over).
bool ehHashSenha(const QString& valor);

}  // namespace core
