// The access-control module: logins with salted hashes, the current session,
// rights on the main window's actions and on screen controls, and the
// answers of `acesso` and of a supervisor release.
#pragma once

#include "db/conexao.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {

extern const QString kAplicacaoAcesso;  // "Palvex"

struct UsuarioLogado {
    int id = 0;               // UCTabUsers.UCIdUser
    QString login;
    bool privilegiado = false;
    QString codigo;           // c000003.CODIGO of the same login; empty when there is none
    std::optional<int> nivel; // c000003.NIVEL; none without a row
};

// 0 accepted, 1 refused, 2 inactive login (the component's answers).
enum class ResultadoLogin { Aceito = 0, Recusado = 1, Inativo = 2 };

// Creates the module's tables that a database lacks.
void garantirTabelasAcesso(db::Conexao& conexao);

// Checks a login and password; the password is compared in lower case, as
// the component always did. Nothing is registered: a supervisor release
// uses this without touching the session.
ResultadoLogin conferirLogin(db::Conexao& conexao, const QString& login, const QString& senha,
                             UsuarioLogado* usuario = nullptr);

// What the login window takes: logins of at most 15 characters and passwords
// of at most 10. A longer one stored could never be typed there.
constexpr int kTamanhoMaximoLogin = 15;
constexpr int kTamanhoMaximoSenha = 10;
// Raises core::Erro with the user's text when the login or the password is longer.
void conferirTamanhoLogin(const QString& login, const QString& senha);

// Writes the login's password hash, creating the login when it is missing
// (not privileged, no rights). The caller commits.
void gravarLogin(db::Conexao& conexao, const QString& login, const QString& senha, const QString& loginAnterior = {});
void excluirLogin(db::Conexao& conexao, const QString& login);

// Installation: the privileged "admin" login with the given password, its
// level-4 row in c000003 and every function right "SIM". Committed.
void definirAdmin(db::Conexao& conexao, db::Conexao& econexao2, const QString& senha);
bool adminTemSenha(db::Conexao& conexao);

// Right names granted to a login (its own rows and its profile's).
QSet<QString> direitosAcoes(db::Conexao& conexao, int idUsuario);
QSet<QString> direitosControles(db::Conexao& conexao, int idUsuario);  // "form.componente"
// Replaces the login's action rights and control rights (each a form and a
// component) together.
void gravarDireitos(db::Conexao& conexao, int idUsuario, const QSet<QString>& acoes,
                    const QList<QPair<QString, QString>>& controles);

struct Login {
    int id = 0;
    QString login;
    bool privilegiado = false;
};
QList<Login> listarLogins(db::Conexao& conexao);

// The session of the running program (the component's current user).
class SessaoAcesso {
public:
    explicit SessaoAcesso(db::Conexao& conexao) : conexao_(conexao) {}
    // Checks and, when accepted, registers the login as the current user.
    ResultadoLogin VerificaLogin(const QString& login, const QString& senha);
    // Log-off: nobody is logged in afterwards.
    void encerrar();
    const std::optional<UsuarioLogado>& usuario() const { return usuario_; }
    bool pode(const QString& acao) const;
    bool podeControle(const QString& form, const QString& componente) const;
    // Changes the current user's password after checking the present one.
    bool trocarSenha(const QString& atual, const QString& nova);
    void Log(const QString& msg, int nivel);

private:
    db::Conexao& conexao_;
    std::optional<UsuarioLogado> usuario_;
    QSet<QString> acoes_, controles_;
    QString idLogon_;
};

// The running program's session, which screens ask for their control rights;
// none outside the program.
void definirSessaoAtual(const SessaoAcesso* sessao);
const SessaoAcesso* sessaoAtual();

// A supervisor release: true when the login is accepted and its level is
// `nivel` or higher. The session is never changed by it.
bool autorizar(db::Conexao& conexao, const QString& login, const QString& senha, int nivel);

}  // namespace core
