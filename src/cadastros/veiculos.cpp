/*
 * Reads, saves and deletes two kinds of vehicle rows, the business's own and the clients'. One
 * column table per struct drives both directions: it supplies the select list, fills the struct
 * from a row and tells the save what to write. A save checks the name, then writes and commits in
 * a transaction of its own. A deletion first asks the caller's authorisation function. Changes to
 * own vehicles are logged afterwards on a second connection.
 */
#include "cadastros/veiculos.h"

#include "cadastros/erro.h"
#include "cadastros/linha_tabela.h"
#include "core/codigos.h"
#include "core/logs.h"

namespace cadastros {

namespace {

using ColV = linha::Coluna<Veiculo>;
using ColC = linha::Coluna<ClienteVeiculo>;

// Pairs each column name with the struct member of the same name: C(PLACA) becomes ColV{"PLACA",
// &Veiculo::PLACA}. Members must therefore be spelled exactly like their columns, and a new field
// takes part in reading and saving only once it is listed here.
const std::vector<ColV>& colunasVeiculo() {
#define C(campo) ColV{#campo, &Veiculo::campo}
    static const std::vector<ColV> c{C(CODIGO),          C(NOME),          C(ANO),        C(COMBUSTIVEL),
                                     C(PLACA),           C(UFPLACA),       C(CIDADE),     C(COR),
                                     C(OBS1),            C(OBS2),          C(OBS3),       C(COTA_UNICA_IPVA),
                                     C(COTA1_IPVA),      C(COTA2_IPVA),    C(COTA3_IPVA), C(LICENCIAMENTO),
                                     C(SEGURO_OBRIGATORIO), C(COD_MARCA),  C(COD_MODELO), C(SITUACAO)};
#undef C
    return c;
}

const std::vector<ColC>& colunasClienteVeiculo() {
#define C(campo) ColC{#campo, &ClienteVeiculo::campo}
    // DATA is listed although the screen does not edit it, so that the value read goes back with
    // the save.
    static const std::vector<ColC> c{C(CODIGO), C(CODCLIENTE), C(VEICULO), C(PLACA), C(UF),   C(ANO),  C(COMBUSTIVEL),
                                     C(COR),    C(RENAVAM),    C(CHASSI),  C(DATA),  C(OBS1), C(OBS2), C(OBS3)};
#undef C
    return c;
}

const QString kVeiculos = QStringLiteral("c000054");
const QString kClientes = QStringLiteral("c000063");

// Collects one column of a query without parameters, in the order the query delivers. The column
// nome must be among those selected; no rows give an empty list.
QStringList coluna(db::Conexao& conexao, const QString& sql, const QString& nome) {
    db::Consulta q(conexao, sql);
    QStringList l;
    while (q.proxima())
        l << q.texto(nome);
    return l;
}

// A missing authorisation function counts as a refusal. Both deletions ask for the same release
// and differ only in the level.
bool liberado(const Autentica& autentica, int nivel) {
    return autentica && autentica(QStringLiteral("Excluir veiculo"), nivel);
}

}  // namespace

const QStringList& listaCombustivel() {
    static const QStringList l{QStringLiteral("ALCOOL"), QStringLiteral("ALCOOL/GASOLINA"), QStringLiteral("GASOLINA"),
                               QStringLiteral("GAS NATURAL"), QStringLiteral("DIESEL")};
    return l;
}

const QStringList& listaUFVeiculo() {
    // The text is split at each space, so entries must stay separated by exactly one; a double
    // space would add an empty entry.
    static const QStringList l =
        QStringLiteral("SP MG RJ RS SC PR ES DF MT MS GO TO BA SE AL PB PE MA RN CE PI PA AM AP FN AC RR RO")
            .split(QLatin1Char(' '));
    return l;
}

QStringList codigosVeiculos(db::Conexao& conexao) {
    // CODIGO as second key keeps vehicles that share a name in a fixed browse order.
    return coluna(conexao, QStringLiteral("select CODIGO from c000054 order by NOME, CODIGO"), QStringLiteral("CODIGO"));
}

QStringList codigosClienteVeiculos(db::Conexao& conexao) {
    return coluna(conexao, QStringLiteral("select CODIGO from c000063 order by VEICULO, CODIGO"),
                  QStringLiteral("CODIGO"));
}

std::optional<Veiculo> lerVeiculo(db::Conexao& conexao, const QString& CODIGO) {
    // Only the column list, which comes from the fixed table, is put into the SQL text; the code
    // is bound as a parameter.
    db::Consulta q(conexao, QStringLiteral("select %1 from c000054 where CODIGO = :CODIGO")
                                .arg(linha::lista(colunasVeiculo())));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    return linha::primeiro(colunasVeiculo(), q);
}

std::optional<ClienteVeiculo> lerClienteVeiculo(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000063 where CODIGO = :CODIGO")
                                .arg(linha::lista(colunasClienteVeiculo())));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    return linha::primeiro(colunasClienteVeiculo(), q);
}

QString novoCodigoVeiculo(db::Conexao& econexao2) { return core::codifica(econexao2, QStringLiteral("000054")); }

void gravarVeiculo(const ConexoesCliente& conexoes, const Veiculo& v, bool novo, const Operador& operador,
                   const Veiculo* lido) {
    // Checked before the transaction opens, so a refused name, including one of spaces only,
    // leaves the database untouched.
    if (v.NOME.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar um nome válido para este veículo!"),
                           QStringLiteral("Atenção"), QStringLiteral("NOME"));
    db::Transacao t(conexoes.Conexao);
    linha::gravar(t, kVeiculos, colunasVeiculo(), v, novo, lido);
    t.confirmar();
    // Logged only once the commit has returned, so a save that fails leaves no entry.
    core::logUC(conexoes.conn, operador.idUC,
                novo ? QStringLiteral("Incluiu Veiculo") : QStringLiteral("Alterou Veiculo"), novo ? 1 : 2);
}

void gravarClienteVeiculo(db::Conexao& conexao, const ClienteVeiculo& v, bool novo, const ClienteVeiculo* lido) {
    if (v.VEICULO.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar um nome válido para este registro!"),
                           QStringLiteral("Atenção"), QStringLiteral("VEICULO"));
    db::Transacao t(conexao);
    linha::gravar(t, kClientes, colunasClienteVeiculo(), v, novo, lido);
    t.confirmar();
}

void excluirVeiculo(const ConexoesCliente& conexoes, const QString& CODIGO, const Operador& operador,
                    const Autentica& autentica) {
    if (!liberado(autentica, 3))
        throw ErroCadastro(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"));
    // Read before the deletion because the log entry needs NOME, which is gone afterwards. It also
    // turns an unknown code into a message.
    const std::optional<Veiculo> v = lerVeiculo(conexoes.Conexao, CODIGO);
    if (!v)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Erro"));
    linha::excluir(conexoes.Conexao, kVeiculos, CODIGO);
    core::logUC(conexoes.conn, operador.idUC, QStringLiteral("Excluiu Veiculo - ") + v->NOME, 3);
}

void excluirClienteVeiculo(db::Conexao& conexao, const QString& CODIGO, const Autentica& autentica) {
    if (!liberado(autentica, 4))
        throw ErroCadastro(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"));
    // The row is not read first, as nothing is logged here; unlike excluirVeiculo, this function
    // has no message of its own for an unknown code.
    linha::excluir(conexao, kClientes, CODIGO);
}

QString codigoClienteVeiculo(const QString& digitado) {
    // Padding never shortens: "1234567" comes back unchanged, and an empty entry gives "000000".
    return digitado.trimmed().rightJustified(6, QLatin1Char('0'));
}

QString nomeDonoVeiculo(db::Conexao& conexao, const QString& CODCLIENTE) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000007 where CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), CODCLIENTE);
    // A client stored without a name looks the same to the caller as a client that does not exist.
    return q.proxima() ? q.texto(QStringLiteral("NOME")) : QString();
}

QStringList nomesVeiculos(db::Conexao& conexao) {
    return coluna(conexao, QStringLiteral("select NOME from c000054 order by NOME"), QStringLiteral("NOME"));
}

std::optional<Veiculo> veiculoPorNome(db::Conexao& conexao, const QString& NOME) {
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000054 where NOME = :NOME order by CODIGO")
                                .arg(linha::lista(colunasVeiculo())));
    // The name is compared as passed, without trimming, so it should come from nomesVeiculos.
    q.param(QStringLiteral("NOME"), NOME);
    return linha::primeiro(colunasVeiculo(), q);
}

}  // namespace cadastros
