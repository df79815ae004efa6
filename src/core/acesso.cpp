// The access-control module's tables, checks and session.
#include "core/acesso.h"

#include <QSet>

#include "core/erro.h"
#include "core/logs.h"
#include "core/processos.h"
#include "core/senha_hash.h"
#include "core/usuarios.h"
#include "core/cript.h"
#include "core/codigos.h"

#include <QDateTime>
#include <QUuid>

namespace core {

// Rights are written and read under this module name, so changing it would hide the rights already
// stored.
const QString kAplicacaoAcesso = QStringLiteral("Palvex");

namespace {

const QString kAdmin = QStringLiteral("admin");

// A table's name as the catalogue holds it, with the statement that creates it.
struct TabelaAcesso {
    const char* nome;
    const char* ddl;
};

// Names are in upper case because Firebird stores unquoted identifiers that way: UCTabUsers is
// listed as UCTABUSERS. A table added here needs a name starting with UC, or garantirTabelasAcesso
// would not find it and would try to create it at every start.
const TabelaAcesso kTabelas[] = {
    {"UCTABUSERS",
     "CREATE TABLE UCTabUsers (UCIdUser INTEGER NOT NULL, UCUserName VARCHAR(30), UCLogin VARCHAR(30), "
     "UCPassword VARCHAR(250), UCEmail VARCHAR(150), UCPrivileged INTEGER, UCTypeRec CHAR(1), UCProfile INTEGER, "
     "UCKey VARCHAR(250), UCPASSEXPIRED DATE, UCUserExpired INTEGER, UCUserDaysSun INTEGER, UCInative INTEGER, "
     "CONSTRAINT PK_UCTABUSERS PRIMARY KEY (UCIdUser))"},
    {"UCTABRIGHTS",
     "CREATE TABLE UCTabRights (UCIdUser INTEGER, UCModule VARCHAR(50), UCCompName VARCHAR(50), "
     "UCFormName VARCHAR(50), UCKey VARCHAR(250))"},
    {"UCTABRIGHTSEX",
     "CREATE TABLE UCTabRightsEX (UCIdUser INTEGER, UCModule VARCHAR(50), UCCompName VARCHAR(50), "
     "UCFormName VARCHAR(50), UCKey VARCHAR(250))"},
    {"UCTABUSERSLOGGED",
     "CREATE TABLE UCTabUsersLogged (UCIdLogon VARCHAR(38), UCIdUser INTEGER, UCApplicationId VARCHAR(250), "
     "UCMachineName VARCHAR(250), UCData TIMESTAMP)"},
    {"UCLOG",
     "CREATE TABLE UCLog (UCIdUser INTEGER, UCApplicationId VARCHAR(250), UCMsg VARCHAR(250), UCData TIMESTAMP, "
     "UCNivel INTEGER)"},
};

// The component compared typed passwords in lower case.
QString formaComparada(const QString& senha) { return senha.toLower(); }

// Finds a login regardless of case and of spaces around the typed name: " Maria " is searched as
// "MARIA". The type filter keeps other kinds of record in the same table from matching.
std::optional<int> idLogin(db::Conexao& c, const QString& login) {
    db::Consulta q(c, QStringLiteral("select UCIdUser from UCTabUsers where UCTypeRec = 'U' and upper(UCLogin) = :LOGIN"));
    q.param(QStringLiteral("LOGIN"), login.trimmed().toUpper());
    if (!q.proxima())
        return std::nullopt;
    return int(q.inteiro(QStringLiteral("UCIDUSER")));
}

// An empty table gives 1 and a highest id of 41 gives 42. The maximum covers all record types
// because they share one primary key.
int proximoId(db::Conexao& c) {
    db::Consulta q(c, QStringLiteral("select coalesce(max(UCIdUser), 0) + 1 as ID from UCTabUsers"));
    q.proxima();
    return int(q.inteiro(QStringLiteral("ID")));
}

// Collects the login's own rights and those of its profile; the set merges a right granted by
// both.
QSet<QString> lerDireitos(db::Conexao& c, const QString& tabela, int id, bool comForm) {
    QSet<QString> r;
    // A table name cannot be a bound parameter, so it is put into the text; callers pass fixed
    // names only.
    db::Consulta q(c, QStringLiteral("select r.UCFormName, r.UCCompName from %1 r where r.UCModule = :MODULO and "
                                     "(r.UCIdUser = :ID or r.UCIdUser = (select u.UCProfile from UCTabUsers u "
                                     "where u.UCIdUser = :ID2))")
                          .arg(tabela));
    q.param(QStringLiteral("MODULO"), kAplicacaoAcesso).param(QStringLiteral("ID"), id).param(QStringLiteral("ID2"), id);
    while (q.proxima()) {
        const QString comp = q.texto(QStringLiteral("UCCOMPNAME")).trimmed();
        // Control rights become lower-case keys, "FrmVenda" with "BGravar" giving
        // "frmvenda.bgravar", the form podeControle builds. Action names keep their case.
        r.insert(comForm ? q.texto(QStringLiteral("UCFORMNAME")).trimmed().toLower() + QLatin1Char('.') + comp.toLower()
                         : comp);
    }
    return r;
}

}  // namespace

void garantirTabelasAcesso(db::Conexao& conexao) {
    // the tables there are, read once: this runs at every start
    QSet<QString> existentes;
    {
        // The catalogue pads names with spaces, so without trim none would equal the names in
        // kTabelas.
        db::Consulta q(conexao, QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                               "where rdb$relation_name starting with 'UC'"));
        while (q.proxima())
            existentes.insert(q.valor(0).toString());
    }
    for (const TabelaAcesso& t : kTabelas) {
        if (!existentes.contains(QString::fromLatin1(t.nome))) {
            // Each table is committed by itself, so after a failure the next start creates only
            // those still lacking.
            db::Transacao tr(conexao);
            db::Consulta(tr, QString::fromLatin1(t.ddl)).executar();
            tr.confirmar();
        }
    }
}

// Fills usuario only when the answer is Aceito; on other answers it stays as the caller passed it.
ResultadoLogin conferirLogin(db::Conexao& conexao, const QString& login, const QString& senha, UsuarioLogado* usuario) {
    db::Consulta q(conexao, QStringLiteral("select UCIdUser, UCLogin, UCPassword, UCPrivileged, UCInative "
                                           "from UCTabUsers where UCTypeRec = 'U' and upper(UCLogin) = :LOGIN"));
    q.param(QStringLiteral("LOGIN"), login.trimmed().toUpper());
    if (login.trimmed().isEmpty() || !q.proxima()) {
        // A login that does not exist costs the same derivation as a wrong
        // password, so the time taken does not tell which logins exist. The
        // count is the one new passwords are stored with (gerarHashSenha).
        static const QString ficticio = QStringLiteral("pbkdf2-sha256$600000$") +
                                        QString::fromLatin1(QByteArray(16, '\x5a').toBase64()) + QLatin1Char('$') +
                                        QString::fromLatin1(QByteArray(32, '\0').toBase64());
        verificarHashSenha(formaComparada(senha), ficticio);
        return ResultadoLogin::Recusado;
    }
    if (!verificarHashSenha(formaComparada(senha), q.texto(QStringLiteral("UCPASSWORD"))))
        return ResultadoLogin::Recusado;
    // Tested after the password, so only someone who knows it learns that the login is inactive. A
    // null flag means active.
    if (!q.ehNulo(QStringLiteral("UCINATIVE")) && q.inteiro(QStringLiteral("UCINATIVE")) == 1)
        return ResultadoLogin::Inativo;
    if (usuario) {
        usuario->id = int(q.inteiro(QStringLiteral("UCIDUSER")));
        usuario->login = q.texto(QStringLiteral("UCLOGIN")).trimmed();
        usuario->privilegiado = !q.ehNulo(QStringLiteral("UCPRIVILEGED")) && q.inteiro(QStringLiteral("UCPRIVILEGED")) == 1;
        // a login maps to its user row by USUARIO = the login name in upper case
        if (const auto u = usuarioPorLogin(conexao, usuario->login)) {
            // Without a matching user row, codigo and nivel keep the caller's starting values,
            // normally empty.
            usuario->codigo = u->codigo;
            usuario->nivel = u->nivel;
        }
    }
    return ResultadoLogin::Aceito;
}

void conferirTamanhoLogin(const QString& login, const QString& senha) {
    // The login is measured without outer spaces, the password exactly as typed. Both limits are
    // inclusive: a login of 15 characters passes and one of 16 throws.
    if (login.trimmed().size() > kTamanhoMaximoLogin)
        throw Erro(QStringLiteral("O nome do usuário pode ter no máximo %1 caracteres.").arg(kTamanhoMaximoLogin));
    if (senha.size() > kTamanhoMaximoSenha)
        throw Erro(QStringLiteral("A senha pode ter no máximo %1 caracteres.").arg(kTamanhoMaximoSenha));
}

void gravarLogin(db::Conexao& conexao, const QString& login, const QString& senha, const QString& loginAnterior) {
    conferirTamanhoLogin(login, senha);
    // Hashed in the same lower-case form that conferirLogin checks; hashing the typed form would
    // refuse any password with capitals.
    const QString hash = gerarHashSenha(formaComparada(senha));
    // On a rename the row is found by its former name. If no row has that name, the new one is
    // tried before a login is created.
    std::optional<int> id = idLogin(conexao, loginAnterior.isEmpty() ? login : loginAnterior);
    if (!id)
        id = idLogin(conexao, login);
    if (id) {
        // Privilege, profile and inactive flag are left out, so changing a name or password does
        // not alter what the login may do.
        db::Consulta q(conexao, QStringLiteral("update UCTabUsers set UCLogin = :LOGIN, UCUserName = :NOME, "
                                               "UCPassword = :SENHA where UCIdUser = :ID"));
        q.param(QStringLiteral("LOGIN"), login.trimmed()).param(QStringLiteral("NOME"), login.trimmed())
            .param(QStringLiteral("SENHA"), hash).param(QStringLiteral("ID"), *id);
        q.executar();
        return;
    }
    // A new login starts active, unprivileged and with profile 0.
    db::Consulta q(conexao, QStringLiteral("insert into UCTabUsers (UCIdUser, UCUserName, UCLogin, UCPassword, "
                                           "UCPrivileged, UCTypeRec, UCProfile, UCUserExpired, UCUserDaysSun, UCInative) "
                                           "values (:ID, :NOME, :LOGIN, :SENHA, 0, 'U', 0, 0, 0, 0)"));
    q.param(QStringLiteral("ID"), proximoId(conexao)).param(QStringLiteral("NOME"), login.trimmed())
        .param(QStringLiteral("LOGIN"), login.trimmed()).param(QStringLiteral("SENHA"), hash);
    q.executar();
}

void excluirLogin(db::Conexao& conexao, const QString& login) {
    const auto id = idLogin(conexao, login);
    if (!id)
        return;
    // The user row goes last because the id was found through it; while it exists the deletion can
    // be repeated by login. Rights are removed for every module, not just this one. An unknown
    // login has already returned quietly.
    for (const QString& sql : {QStringLiteral("delete from UCTabRights where UCIdUser = :ID"),
                               QStringLiteral("delete from UCTabRightsEX where UCIdUser = :ID"),
                               QStringLiteral("delete from UCTabUsers where UCIdUser = :ID")}) {
        db::Consulta q(conexao, sql);
        q.param(QStringLiteral("ID"), *id);
        q.executar();
    }
}

// Can be run again on a database that already has the administrator, since login and user row are
// updated when present and created when not. The password is validated before anything is written,
// and the key is ensured before Cript is called.
void definirAdmin(db::Conexao& conexao, db::Conexao& econexao2, const QString& senha) {
    if (senha.isEmpty())
        throw Erro(QStringLiteral("A senha do administrador não pode ser vazia."));
    if (senha.size() > kTamanhoMaximoSenha)
        throw Erro(QStringLiteral("A senha do administrador pode ter no máximo %1 caracteres, os que a janela de "
                                  "login aceita.")
                       .arg(kTamanhoMaximoSenha));
    // this is the installation: the one place a missing password key is made
    garantirChaveCript();
    gravarLogin(conexao, kAdmin, senha);
    {
        // Must follow gravarLogin, which creates a missing login without privilege.
        db::Consulta q(conexao, QStringLiteral("update UCTabUsers set UCPrivileged = 1 where upper(UCLogin) = 'ADMIN'"));
        q.executar();
    }
    std::optional<Usuario> u = usuarioPorLogin(conexao, kAdmin);
    QString codigo;
    if (u) {
        codigo = u->codigo;
        db::Consulta q(conexao, QStringLiteral("update c000003 set NIVEL = 4, SENHA = :SENHA where CODIGO = :CODIGO"));
        // Cript receives the password as typed, while the login's hash is made from its lower-case
        // form.
        q.param(QStringLiteral("SENHA"), Cript(QStringLiteral("C"), senha)).param(QStringLiteral("CODIGO"), codigo);
        q.executar();
    } else {
        // A missing user row gets a new code from the second connection; the row itself is written
        // on the first.
        codigo = codifica(econexao2, QStringLiteral("000003"));
        db::Consulta q(conexao, QStringLiteral("insert into c000003 (CODIGO, USUARIO, SENHA, NIVEL) "
                                               "values (:CODIGO, 'ADMIN', :SENHA, 4)"));
        q.param(QStringLiteral("CODIGO"), codigo).param(QStringLiteral("SENHA"), Cript(QStringLiteral("C"), senha));
        q.executar();
    }
    completarFuncoes(conexao, codigo);
    // Kept last because its commit makes the login, the level 4 row and the rights permanent.
    simParaTodos(conexao, codigo);  // commits
}

// A missing row, or a stored value that is not in the hash format, counts as having no password.
bool adminTemSenha(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select UCPassword from UCTabUsers where upper(UCLogin) = 'ADMIN'"));
    return q.proxima() && ehHashSenha(q.texto(QStringLiteral("UCPASSWORD")));
}

QSet<QString> direitosAcoes(db::Conexao& conexao, int idUsuario) {
    return lerDireitos(conexao, QStringLiteral("UCTabRights"), idUsuario, false);
}

QSet<QString> direitosControles(db::Conexao& conexao, int idUsuario) {
    return lerDireitos(conexao, QStringLiteral("UCTabRightsEX"), idUsuario, true);
}

namespace {
// Replaces one login's rows of a rights table by the given (component, form) pairs.
void regravarDireitos(db::Transacao& t, const QString& tabela, int idUsuario,
                      const QList<QPair<QString, QString>>& direitos) {
    {
        // Limited to this module, so the login's rights in others survive. Its profile's rights
        // are stored under another id and are not touched.
        db::Consulta q(t, QStringLiteral("delete from ") + tabela +
                              QStringLiteral(" where UCIdUser = :ID and UCModule = :MODULO"));
        q.param(QStringLiteral("ID"), idUsuario).param(QStringLiteral("MODULO"), kAplicacaoAcesso);
        q.executar();
    }
    // One statement is run again with new values for each pair. An empty list leaves the login
    // with no rows of its own in this table.
    db::Consulta q(t, QStringLiteral("insert into ") + tabela +
                          QStringLiteral(" (UCIdUser, UCModule, UCCompName, UCFormName) values (:ID, :MODULO, :COMP, :FORM)"));
    for (const auto& [componente, form] : direitos) {
        q.param(QStringLiteral("ID"), idUsuario).param(QStringLiteral("MODULO"), kAplicacaoAcesso)
            .param(QStringLiteral("COMP"), componente).param(QStringLiteral("FORM"), form);
        q.executar();
    }
}
}  // namespace

void gravarDireitos(db::Conexao& conexao, int idUsuario, const QSet<QString>& acoes,
                    const QList<QPair<QString, QString>>& controles) {
    QList<QPair<QString, QString>> linhasAcoes;
    // Action rights are all stored under the main window's form name, which direitosAcoes does not
    // return.
    for (const QString& acao : acoes)
        linhasAcoes.append({acao, QStringLiteral("frmPrincipal")});
    QList<QPair<QString, QString>> linhasControles;
    // The pairs arrive as form, component and regravarDireitos takes component, form: ("frmVenda",
    // "bgravar") becomes ("bgravar", "frmVenda"). Without the swap the two columns would be
    // exchanged and podeControle would find no match.
    for (const auto& [form, componente] : controles)
        linhasControles.append({componente, form});
    // both lists in one transaction: a failure keeps the rights as they were
    db::Transacao t(conexao);
    regravarDireitos(t, QStringLiteral("UCTabRights"), idUsuario, linhasAcoes);
    regravarDireitos(t, QStringLiteral("UCTabRightsEX"), idUsuario, linhasControles);
    t.confirmar();
}

namespace {
// Borrowed, not owned, and null until a session is set.
const SessaoAcesso* sessaoCorrente = nullptr;
}

// Whoever sets a session must set null before destroying it, or sessaoAtual would return a
// dangling pointer.
void definirSessaoAtual(const SessaoAcesso* sessao) { sessaoCorrente = sessao; }
const SessaoAcesso* sessaoAtual() { return sessaoCorrente; }

QList<Login> listarLogins(db::Conexao& conexao) {
    QList<Login> r;
    // The inactive flag is not tested, so inactive logins are listed too.
    db::Consulta q(conexao, QStringLiteral("select UCIdUser, UCLogin, UCPrivileged from UCTabUsers "
                                           "where UCTypeRec = 'U' order by UCLogin"));
    while (q.proxima())
        r.append({int(q.inteiro(QStringLiteral("UCIDUSER"))), q.texto(QStringLiteral("UCLOGIN")).trimmed(),
                  !q.ehNulo(QStringLiteral("UCPRIVILEGED")) && q.inteiro(QStringLiteral("UCPRIVILEGED")) == 1});
    return r;
}

// A refused or inactive login returns before anything changes, so the user already logged in
// stays.
ResultadoLogin SessaoAcesso::VerificaLogin(const QString& login, const QString& senha) {
    UsuarioLogado u;
    const ResultadoLogin r = conferirLogin(conexao_, login, senha, &u);
    if (r != ResultadoLogin::Aceito)
        return r;
    // Ends the previous session while idLogon_ still names its row; called after the new id was
    // set, it would delete the wrong one.
    encerrar();
    usuario_ = u;
    // Rights are read once and kept in memory, so changes made by gravarDireitos are seen by this
    // session only after a new login.
    acoes_ = direitosAcoes(conexao_, u.id);
    controles_ = direitosControles(conexao_, u.id);
    // The text form of the id, braces included, has 38 characters, exactly the width of UCIdLogon.
    idLogon_ = QUuid::createUuid().toString();
    db::Transacao t(conexao_);
    db::Consulta q(t, QStringLiteral("insert into UCTabUsersLogged (UCIdLogon, UCIdUser, UCApplicationId, "
                                     "UCMachineName, UCData) values (:LOGON, :ID, :APP, :MAQUINA, :DATA)"));
    q.param(QStringLiteral("LOGON"), idLogon_).param(QStringLiteral("ID"), u.id)
        .param(QStringLiteral("APP"), kAplicacaoAcesso).param(QStringLiteral("MAQUINA"), NomeComputador())
        .param(QStringLiteral("DATA"), QDateTime::currentDateTime());
    q.executar();
    t.confirmar();
    return r;
}

void SessaoAcesso::encerrar() {
    // With no session registered or the connection closed there is no row to delete, and only the
    // memory below is cleared.
    if (!idLogon_.isEmpty() && conexao_.aberta()) {
        try {
            db::Transacao t(conexao_);
            db::Consulta q(t, QStringLiteral("delete from UCTabUsersLogged where UCIdLogon = :LOGON"));
            q.param(QStringLiteral("LOGON"), idLogon_);
            q.executar();
            t.confirmar();
        } catch (const db::Erro&) {
            // a session row left behind only lists a workstation as logged in
        }
    }
    // Reached even when the delete failed with a database error, so log-off always leaves no user
    // and no rights in memory.
    idLogon_.clear();
    usuario_.reset();
    acoes_.clear();
    controles_.clear();
}

// With nobody logged in the answer is no, and a privileged user needs no stored right. The action
// name must match in case, unlike the names in podeControle.
bool SessaoAcesso::pode(const QString& acao) const {
    return usuario_ && (usuario_->privilegiado || acoes_.contains(acao));
}

bool SessaoAcesso::podeControle(const QString& form, const QString& componente) const {
    return usuario_ && (usuario_->privilegiado || controles_.contains(form.toLower() + QLatin1Char('.') + componente.toLower()));
}

bool SessaoAcesso::trocarSenha(const QString& atual, const QString& nova) {
    // Anything but Aceito stops the change, so a login made inactive during the session cannot
    // change its password.
    if (!usuario_ || conferirLogin(conexao_, usuario_->login, atual) != ResultadoLogin::Aceito)
        return false;
    // A new password that is too long throws instead of returning false, which lets the caller
    // tell it from a wrong present password.
    conferirTamanhoLogin(usuario_->login, nova);
    // One transaction covers both updates, so a failure in the second also undoes the first.
    db::Transacao t(conexao_);
    db::Consulta q(t, QStringLiteral("update UCTabUsers set UCPassword = :SENHA where UCIdUser = :ID"));
    q.param(QStringLiteral("SENHA"), gerarHashSenha(formaComparada(nova))).param(QStringLiteral("ID"), usuario_->id);
    q.executar();
    // A login without a user row has only the hash to change.
    if (!usuario_->codigo.isEmpty()) {
        // both forms of the password stay in step
        db::Consulta u(t, QStringLiteral("update c000003 set SENHA = :SENHA where CODIGO = :CODIGO"));
        u.param(QStringLiteral("SENHA"), Cript(QStringLiteral("C"), nova)).param(QStringLiteral("CODIGO"), usuario_->codigo);
        u.executar();
    }
    t.confirmar();
    return true;
}

void SessaoAcesso::Log(const QString& msg, int nivel) {
    // Messages logged while nobody is logged in are recorded under user id 0.
    logUC(conexao_, usuario_ ? usuario_->id : 0, msg, nivel);
}

bool autorizar(db::Conexao& conexao, const QString& login, const QString& senha, int nivel) {
    UsuarioLogado u;
    if (conferirLogin(conexao, login, senha, &u) != ResultadoLogin::Aceito)
        return false;
    // An accepted password is not enough: a login without a level is refused, and privilege does
    // not replace it. For a required level of 3, levels 3 and 4 pass and 2 does not.
    return u.nivel && *u.nivel >= nivel;
}

}  // namespace core
