// The employee table c000008.
#include "cadastros/funcionario.h"

#include "cadastros/erro.h"
#include "cadastros/linha_tabela.h"
#include "core/codigos.h"
#include "core/cript.h"
#include "core/logs.h"

#include <QRandomGenerator>
#include <QSet>

namespace cadastros {

namespace {

using Col = linha::Coluna<Funcionario>;
// Stringizing campo makes the member name double as the column name, so a member of Funcionario
// has to be spelled exactly like its column in c000008.
#define C(campo) Col{#campo, &Funcionario::campo}
// This list drives both the select of lerFuncionario and the save in gravarFuncionario. A field
// added to Funcionario takes no part in either until it is entered here. The vector is built on
// the first call and shared afterwards.
const std::vector<Col>& colunas() {
    static const std::vector<Col> c{
        C(CODIGO), C(NOME), C(SITUACAO), C(FUNCAO), C(F_VENDEDOR), C(F_TECNICO), C(F_CAIXA), C(DATA_ADMISSAO),
        C(DATA_DEMISSAO), C(NASCIMENTO), C(ENDERECO), C(NUMERO), C(BAIRRO), C(CIDADE), C(UF), C(CEP), C(TELEFONE),
        C(CELULAR), C(EMAIL), C(CPF), C(RG), C(CTPS), C(SALARIO), C(COMISSAO), C(OBS1), C(OBS2), C(OBS3),
        C(LOGIN_PDV), C(SENHA)};
    return c;
}
#undef C

// The selects in lerFuncionario and gerarSenha spell the table name out themselves, so a rename
// has to reach them as well as this constant.
const QString kTabela = QStringLiteral("c000008");

// Draws before falling back to listing the free passwords: with a few taken a
// draw almost always hits a free one.
constexpr int kSorteios = 64;

// Draws each digit from 0 to 9 on its own and keeps the result as text, so leading zeros survive:
// 0, 0, 7 gives "007", not "7".
QString sortear(int digitos) {
    QString s;
    for (int i = 0; i < digitos; ++i)
        s += QChar(char16_t(u'0' + QRandomGenerator::system()->bounded(10u)));
    return s;
}

}  // namespace

const QStringList& listaFuncao() {
    static const QStringList l{QStringLiteral("AUXILIAR SERVICOS"), QStringLiteral("AUXILIAR TECNICO"),
                               QStringLiteral("BALCONISTA"),        QStringLiteral("CAIXA"),
                               QStringLiteral("DIRETOR"),           QStringLiteral("ESTAGIARIO"),
                               QStringLiteral("SECRETARIO"),        QStringLiteral("TECNICO"),
                               QStringLiteral("VENDEDOR"),          QStringLiteral("GERENTE"),
                               QStringLiteral("SUPERVISOR")};
    return l;
}

// The match is exact and case-sensitive: "caixa" or a job with a trailing space falls through to
// Nenhuma.
TipoSenha tipoSenha(const QString& FUNCAO) {
    if (FUNCAO == QLatin1String("CAIXA"))
        return TipoSenha::Caixa;
    if (FUNCAO == QLatin1String("GERENTE") || FUNCAO == QLatin1String("SUPERVISOR"))
        return TipoSenha::Gerente;
    return TipoSenha::Nenhuma;
}

// Jobs of type Nenhuma also get 6, so a caller that must not offer them a password has to ask
// tipoSenha first.
int digitosSenha(const QString& FUNCAO) { return tipoSenha(FUNCAO) == TipoSenha::Caixa ? 3 : 6; }

std::optional<Funcionario> lerFuncionario(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000008 where CODIGO = :CODIGO").arg(linha::lista(colunas())));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    return linha::primeiro(colunas(), q);
}

QStringList codigosFuncionarios(db::Conexao& conexao) { return linha::codigos(conexao, kTabela); }

// Only the code is drawn here. The employee gets a row when gravarFuncionario is later called with
// novo true.
Funcionario novoFuncionario(db::Conexao& econexao2) {
    Funcionario f;
    f.CODIGO = core::codifica(econexao2, QStringLiteral("000008"));
    f.F_CAIXA = f.F_VENDEDOR = f.F_TECNICO = 0;
    return f;
}

void gravarFuncionario(const ConexoesCadastro& conexoes, Funcionario& f, bool novo, const Operador& operador,
                       const Funcionario* lido) {
    // Trimming serves the test alone: a name made of blanks is refused, while an accepted name
    // keeps its outer spaces in f. The check comes before the transaction opens, so a refusal
    // touches no table.
    if (f.NOME.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar um nome válido para este funcionario!"),
                           QStringLiteral("Atenção"), QStringLiteral("NOME"));
    db::Transacao t(conexoes.Conexao);
    linha::gravar(t, kTabela, colunas(), f, novo, lido);
    t.confirmar();
    // Logged after the commit and through a different connection, so a save that throws leaves no
    // line claiming it happened.
    core::logUC(conexoes.conn, operador.idUC,
                (novo ? QStringLiteral("Incluiu Funcionario - ") : QStringLiteral("Alterou Funcionario - ")) + f.NOME,
                novo ? 1 : 2);
}

void excluirFuncionario(const ConexoesCadastro& conexoes, const QString& CODIGO, const Operador& operador,
                        const Autentica& autentica) {
    // An absent callback counts as a refusal, and testing it first keeps an empty one from being
    // called.
    if (!autentica || !autentica(QStringLiteral("Excluir funci"), 4))
        throw ErroCadastro(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"));
    // Read before the delete because the log line needs the name, which is gone afterwards. It
    // also turns an unknown code into a message.
    const std::optional<Funcionario> f = lerFuncionario(conexoes.Conexao, CODIGO);
    if (!f)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Erro"));
    linha::excluir(conexoes.Conexao, kTabela, CODIGO);
    core::logUC(conexoes.conn, operador.idUC, QStringLiteral("Excluiu Funcionario - ") + f->NOME, 3);
}

// Returns the plain digits and stores nothing, whereas Funcionario::SENHA holds the scrambled
// form. Random draws are tried first; the full list of free passwords is built only when they all
// hit taken ones.
QString gerarSenha(db::Conexao& conexao, const QString& FUNCAO) {
    const int digitos = digitosSenha(FUNCAO);
    // Equal passwords scramble to different texts, so the stored ones are
    // compared unscrambled; they never leave this function.
    QSet<QString> usadas;
    db::Consulta q(conexao, QStringLiteral("select SENHA from c000008 where SENHA is not null and SENHA <> ''"));
    while (q.proxima()) {
        // The try sits inside the loop so that one unreadable row is skipped and the remaining
        // passwords are still collected.
        try {
            usadas.insert(core::Cript(QStringLiteral("D"), q.texto(QStringLiteral("SENHA"))));
        } catch (const core::ErroConversao&) {
            // a damaged stored text can equal no drawn password
        }
    }
    // With 900 of the 1000 cashier passwords taken, all 64 draws miss about once in 850 calls (0.9
    // to the 64th), so the listing below is rarely reached.
    for (int i = 0; i < kSorteios; ++i) {
        const QString s = sortear(digitos);
        if (!usadas.contains(s))
            return s;
    }
    // Ten to the power of digitos: 1000 for a cashier, 1000000 otherwise, both within int.
    int total = 1;
    for (int i = 0; i < digitos; ++i)
        total *= 10;
    QStringList livres;
    for (int n = 0; n < total; ++n) {
        // Padding with zeros gives the same form as sortear, 7 becoming "007" for three digits;
        // without it the lookup in usadas would miss taken passwords.
        const QString s = QStringLiteral("%1").arg(n, digitos, 10, QLatin1Char('0'));
        if (!usadas.contains(s))
            livres << s;
    }
    // Has to precede the final draw, which needs at least one element to index.
    if (livres.isEmpty())
        throw ErroCadastro(QStringLiteral("Todas as %1 senhas de %2 dígitos já pertencem a funcionários! "
                                          "Libere a senha de um funcionário que não a usa mais.")
                               .arg(total)
                               .arg(digitos),
                           QStringLiteral("Atenção"));
    return livres.at(int(QRandomGenerator::system()->bounded(quint32(livres.size()))));
}

}  // namespace cadastros
