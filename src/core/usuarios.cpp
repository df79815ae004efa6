// The users table c000003 and the function answers c000067.
#include "core/usuarios.h"

#include "core/acesso.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/cript.h"
#include "core/erro.h"

namespace core {

namespace {

const QString kSim = QStringLiteral("SIM");
const QString kNao = QStringLiteral("NAO");

// Needs a query built on kColunas and already moved to a row by proxima. A null NIVEL leaves nivel
// empty instead of 0, which gravarUsuario later rejects as incomplete. The password column is not
// selected, so it never reaches a Usuario.
Usuario lerLinha(const db::Consulta& q) {
    Usuario u;
    u.codigo = q.texto(QStringLiteral("CODIGO"));
    u.usuario = q.texto(QStringLiteral("USUARIO"));
    if (!q.ehNulo(QStringLiteral("NIVEL")))
        u.nivel = int(q.inteiro(QStringLiteral("NIVEL")));
    u.codvendedor = q.texto(QStringLiteral("CODVENDEDOR"));
    u.vendedor = q.texto(QStringLiteral("VENDEDOR"));
    u.cod_caixa = q.texto(QStringLiteral("COD_CAIXA"));
    return u;
}

// FUNCAO is 30 wide: the longer function texts have always been stored cut.
constexpr int kTamanhoFuncao = 30;

// The trailing space matters: callers append their where or order by straight after it.
const QString kColunas = QStringLiteral("select CODIGO, USUARIO, NIVEL, CODVENDEDOR, VENDEDOR, COD_CAIXA from c000003 ");

// Runs in the caller's transaction and does not commit. The cut at 30 can end on a space: "04.12 -
// SELECIONAR CAIXA PARA VENDA" becomes "04.12 - SELECIONAR CAIXA PARA ", which is why
// completarFuncoes trims before comparing.
void inserirDireito(db::Conexao& c, const QString& codigo, const QString& funcao, const QString& acesso) {
    db::Consulta q(c, QStringLiteral("insert into c000067 (CODUSUARIO, FUNCAO, ACESSO) values (:U, :F, :A)"));
    q.param(QStringLiteral("U"), codigo).param(QStringLiteral("F"), funcao.left(kTamanhoFuncao)).param(QStringLiteral("A"), acesso);
    q.executar();
}

}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// leading number of each text is the key acesso looks up, so it must stay unique, and changing a
// text makes completarFuncoes see a missing function.
const QStringList& funcoesSistema() {
    static const QStringList lista = {
        QStringLiteral("01.01 - FILIAIS"), QStringLiteral("01.02 - CLIENTES"), QStringLiteral("01.03 - FORNECEDOR"),
        QStringLiteral("01.04 - TRANSPORTADOR"), QStringLiteral("01.05 - FUNCIONARIO"), QStringLiteral("01.06 - BANCO"),
        QStringLiteral("01.07 - FORMA DE PGTO."), QStringLiteral("01.08 - COND. DE PGTO."),
        QStringLiteral("01.09 - PLANO DE CONTAS"), QStringLiteral("01.10 - SETOR"),
        QStringLiteral("01.11 - VEICULO - PROPRIO"), QStringLiteral("01.12 - VEICULO - CLIENTE"),
        QStringLiteral("01.13 - SERVICO"), QStringLiteral("01.14 - CONVENIO"), QStringLiteral("02.01 - PRODUTOS"),
        QStringLiteral("02.02 - GRUPO/SUBGRUPO"), QStringLiteral("02.03 - MARCA"), QStringLiteral("02.04 - ALIQUOTA"),
        QStringLiteral("02.05 - NOTA DE ENTRADA"), QStringLiteral("02.06 - PEDIDO DE COMPRA"),
        QStringLiteral("02.07 - NOTA DE SAIDA"), QStringLiteral("02.08 - CONSULTA DE PREÇO"),
        QStringLiteral("02.09 - BALANÇA"), QStringLiteral("03.01 - PEDIDO DE VENDA"),
        QStringLiteral("03.02 - NOTA FISCAL"), QStringLiteral("03.03 - ORÇAMENTO"),
        QStringLiteral("03.04 - ORDEM DE SERVIÇO"), QStringLiteral("03.05 - NOTAS DE VENDA"),
        QStringLiteral("03.06 - REGISTRO FISCAL"), QStringLiteral("03.07 - EFD"),
        QStringLiteral("03.08 - CONTROLE DE ENTREGA"), QStringLiteral("03.09 - INDUSTRIALIZAÇÃO"),
        QStringLiteral("04.01 - CAIXA"), QStringLiteral("04.02 - CONTAS A PAGAR"), QStringLiteral("04.03 - CHEQUES"),
        QStringLiteral("04.04 - CONTA CORRENTE"), QStringLiteral("04.05 - CLIENTES - FINANC."),
        QStringLiteral("04.06 - BOLETO BANCÁRIO"), QStringLiteral("04.07 - CONTAS A RECEBER"),
        QStringLiteral("04.08 - FINANCEIRA"), QStringLiteral("04.09 - CARTÃO"),
        QStringLiteral("04.10 - CAIXA ABERTURA DE CAIXA"), QStringLiteral("04.11 - CAIXA FECHAMENTO DE CAIXA"),
        QStringLiteral("04.12 - SELECIONAR CAIXA PARA VENDA"), QStringLiteral("05.01 - COPIA DE SEGURANÇA"),
        QStringLiteral("05.02 - RESTAURAÇÃO DE DADOS"), QStringLiteral("05.03 - AGENDA"),
        QStringLiteral("06.01 - RELATÓRIO VENDAS"), QStringLiteral("06.02 - RELATÓRIO CONTAS A PAG"),
        QStringLiteral("06.03 - RELATÓRIO CONTAS A REC"), QStringLiteral("06.04 - RELATÓRIO DE CAIXA")};
    return lista;
}

// Matching by prefix lets "02.01" find "02.01 - PRODUTOS" whatever the rest of the text says, even
// when it was cut. A missing row counts as a refusal.
QString acesso(db::Conexao& conexao, const QString& usuario, const QString& FUNCAO) {
    db::Consulta q(conexao, QStringLiteral("select ACESSO from c000067 where CODUSUARIO = :U and FUNCAO starting with :F"));
    q.param(QStringLiteral("U"), usuario).param(QStringLiteral("F"), FUNCAO);
    return q.proxima() ? q.texto(QStringLiteral("ACESSO")).trimmed() : kNao;
}

std::optional<Usuario> lerUsuario(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, kColunas + QStringLiteral("where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

// Both sides are compared in upper case, so " maria " finds MARIA. If several rows match, the
// order by makes the lowest code win.
std::optional<Usuario> usuarioPorLogin(db::Conexao& conexao, const QString& login) {
    db::Consulta q(conexao, kColunas + QStringLiteral("where upper(USUARIO) = :L order by CODIGO"));
    q.param(QStringLiteral("L"), login.trimmed().toUpper());
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

QList<Usuario> listarUsuarios(db::Conexao& conexao) {
    QList<Usuario> r;
    db::Consulta q(conexao, kColunas + QStringLiteral("order by USUARIO"));
    while (q.proxima())
        r.append(lerLinha(q));
    return r;
}

// The rights rows are written before the user row exists and stay uncommitted. gravarUsuario
// commits them together with the user, and cancelarEdicao removes them.
QString iniciarInclusao(db::Conexao& conexao, db::Conexao& econexao2) {
    const QString codigo = codifica(econexao2, QStringLiteral("000003"));
    // the level is still empty: every answer starts "NAO"
    for (const QString& f : funcoesSistema())
        inserirDireito(conexao, codigo, f, kNao);
    return codigo;
}

// Compares the stored texts with the list after the same cut, trim and upper-casing; comparing the
// full texts would insert the longer ones again on each call. Once all are present, another call
// adds nothing and returns 0. Nothing is committed here.
int completarFuncoes(db::Conexao& conexao, const QString& codigo) {
    QSet<QString> tem;
    for (const DireitoFuncao& d : direitosUsuario(conexao, codigo))
        tem.insert(d.funcao.trimmed().toUpper());
    const auto u = lerUsuario(conexao, codigo);
    // A user that is not found, or has no level, gets "NAO" like levels 1 to 3.
    const QString resposta = (u && u->nivel == 4) ? kSim : kNao;
    int n = 0;
    for (const QString& f : funcoesSistema())
        if (!tem.contains(f.left(kTamanhoFuncao).trimmed().toUpper())) {
            inserirDireito(conexao, codigo, f, resposta);
            ++n;
        }
    return n;
}

// Surrounding spaces are accepted, so " 3 " passes; "5", "2.5" and an empty text fail.
bool nivelValido(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 4;
}

// All checks come before the first write and the commit comes last, so an exception leaves nothing
// saved, though the transaction stays open for the caller to roll back. lido is dereferenced when
// novo is false, so an update must supply it; an insert ignores it.
void gravarUsuario(db::Conexao& conexao, const Usuario& u, const QString& senha, bool novo, const Usuario* lido) {
    if (!novo)
        exigirLinhaLida(lido, QStringLiteral("c000003"));
    // a password typed anew is meant to replace whatever is stored: not compared
    if (!novo)
        conferirLinhaLida(conexao, QStringLiteral("c000003"),
                          {QStringLiteral("USUARIO"), QStringLiteral("NIVEL"), QStringLiteral("CODVENDEDOR"),
                           QStringLiteral("COD_CAIXA")},
                          {{QStringLiteral("CODIGO"), u.codigo},
                           {QStringLiteral("USUARIO"), lido->usuario},
                           {QStringLiteral("NIVEL"), lido->nivel ? QVariant(*lido->nivel) : QVariant()},
                           {QStringLiteral("CODVENDEDOR"), lido->codvendedor},
                           {QStringLiteral("COD_CAIXA"), lido->cod_caixa}});
    // Whether this row exists, rather than novo, decides below between update and insert. It also
    // supplies the old login name needed for a rename.
    const std::optional<Usuario> anterior = novo ? std::nullopt : lerUsuario(conexao, u.codigo);
    // an existing user keeps the stored password when none is typed
    if (u.usuario.trimmed().isEmpty() || !u.nivel || (senha.isEmpty() && !anterior))
        throw Erro(QStringLiteral("Dados incompletos!"));
    // Reading the level is valid here because the check above has already thrown for an empty one.
    if (*u.nivel < 1 || *u.nivel > 4)
        throw Erro(QStringLiteral("Favor Verificar o Nível Digitado (1,2,3,4)!"));
    const QString login = u.usuario.trimmed().toUpper();
    conferirTamanhoLogin(login, senha);
    // Comparing codes lets a user be saved again under its own name; only a match with another
    // code is refused.
    if (const auto outro = usuarioPorLogin(conexao, login); outro && outro->codigo != u.codigo)
        throw Erro(QStringLiteral("Já existe um usuário com este nome!"));
    // The update names SENHA only when a password was typed, and the parameter is bound below
    // under the same condition; the two must change together. The insert always names it, which
    // holds because a new user without a password was refused above.
    db::Consulta q(conexao, anterior
        ? QStringLiteral("update c000003 set USUARIO = :USUARIO, NIVEL = :NIVEL, CODVENDEDOR = :CODVENDEDOR, "
                         "COD_CAIXA = :COD_CAIXA%1 where CODIGO = :CODIGO").arg(senha.isEmpty() ? QString() : QStringLiteral(", SENHA = :SENHA"))
        : QStringLiteral("insert into c000003 (CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR, COD_CAIXA) "
                         "values (:CODIGO, :USUARIO, :SENHA, :NIVEL, :CODVENDEDOR, :COD_CAIXA)"));
    q.param(QStringLiteral("CODIGO"), u.codigo).param(QStringLiteral("USUARIO"), login)
        .param(QStringLiteral("NIVEL"), *u.nivel).param(QStringLiteral("CODVENDEDOR"), u.codvendedor)
        .param(QStringLiteral("COD_CAIXA"), u.cod_caixa);
    if (!senha.isEmpty())
        q.param(QStringLiteral("SENHA"), Cript(QStringLiteral("C"), senha));
    q.executar();
    // the login's hash is the second form of the same password
    if (!senha.isEmpty())
        gravarLogin(conexao, login, senha, anterior ? anterior->usuario : QString());
    else if (anterior && anterior->usuario.trimmed().toUpper() != login) {
        // Only the name changed, so the access-control row is found by its old login and renamed,
        // leaving the rest of that row as it was. Without this the two tables would hold different
        // names for the same user.
        db::Consulta r(conexao, QStringLiteral("update UCTabUsers set UCLogin = :NOVO, UCUserName = :NOVO2 "
                                               "where upper(UCLogin) = :ANTIGO"));
        r.param(QStringLiteral("NOVO"), login).param(QStringLiteral("NOVO2"), login)
            .param(QStringLiteral("ANTIGO"), anterior->usuario.trimmed().toUpper());
        r.executar();
    }
    // One commit covers the user row, the login and the rights rows still pending from
    // iniciarInclusao, completarFuncoes or alterarDireito.
    conexao.confirmar();
}

void cancelarEdicao(db::Conexao& conexao) { conexao.desfazer(); }

// The user is read first because its name is needed for excluirLogin after the row is gone. For an
// unknown code the deletes match nothing, the login step is skipped and the commit still runs.
void excluirUsuario(db::Conexao& conexao, const QString& codigo) {
    const auto u = lerUsuario(conexao, codigo);
    for (const QString& sql : {QStringLiteral("delete from c000067 where CODUSUARIO = :C"),
                               QStringLiteral("delete from c000003 where CODIGO = :C")}) {
        db::Consulta q(conexao, sql);
        q.param(QStringLiteral("C"), codigo);
        q.executar();
    }
    // a deleted user must not keep its login and action rights
    if (u && !u->usuario.trimmed().isEmpty())
        excluirLogin(conexao, u->usuario);
    conexao.confirmar();
}

// Changes only rows that already exist; functions the user lacks are not added. The commit also
// makes permanent anything else pending on this connection, so cancelarEdicao can no longer undo
// it.
void simParaTodos(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("update c000067 set ACESSO = 'SIM' where CODUSUARIO = :C"));
    q.param(QStringLiteral("C"), codigo);
    q.executar();
    conexao.confirmar();
}

// FUNCAO is returned exactly as read, while ACESSO is trimmed. alterarDireito matches on equality,
// so the untrimmed text can be handed back to it. Sorting by text follows the two-digit numbering.
QList<DireitoFuncao> direitosUsuario(db::Conexao& conexao, const QString& codigo) {
    QList<DireitoFuncao> r;
    db::Consulta q(conexao, QStringLiteral("select FUNCAO, ACESSO from c000067 where CODUSUARIO = :C order by FUNCAO"));
    q.param(QStringLiteral("C"), codigo);
    while (q.proxima())
        r.append({q.texto(QStringLiteral("FUNCAO")), q.texto(QStringLiteral("ACESSO")).trimmed()});
    return r;
}

// funcao must be the stored text, cut to 30 characters; a longer full text from funcoesSistema
// would match no row, and the update would then change nothing without raising an error.
void alterarDireito(db::Conexao& conexao, const QString& codigo, const QString& funcao, const QString& acesso) {
    db::Consulta q(conexao, QStringLiteral("update c000067 set ACESSO = :A where CODUSUARIO = :C and FUNCAO = :F"));
    q.param(QStringLiteral("A"), acesso).param(QStringLiteral("C"), codigo).param(QStringLiteral("F"), funcao);
    q.executar();
}

}  // namespace core
