/*
 * Reads and writes bank accounts in c000041 and their entries in c000042, and builds the statement
 * from both. Account reads share one select and one row mapper, so a lookup, a list and the bank
 * tree fill the same fields. Writes run inside core::postar; inserirLancamentoBanco opens no
 * posting itself, so other code can add an entry to a posting of its own. Entry values are stored
 * signed, which lets a balance be a plain sum; lancamentoDigitado and valorDigitavel convert
 * between that sign and the amount on the screen.
 */
#include "caixa/conta_corrente.h"

#include "caixa/movimento_caixa.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "core/relatorios.h"

namespace caixa {

using core::Moeda;

namespace {

// Ends in the table alias and a space, so that callers append their own where or order by. The
// bank name comes from a subselect limited to one row: a repeated bank number cannot duplicate an
// account, and an account without a matching bank is still returned.
const QString kSelecaoConta = QStringLiteral(
    "select c.CODIGO, c.CODBANCO, c.AGENCIA, c.AGENCIADIG, c.NOME_AGENCIA, c.CONTA, c.CONTADIG, c.TITULAR, "
    "c.FISICAJURIDICA, c.CPFCNPJ, c.CODCEDENTE, c.NOSSONUM, c.INSTRUCOES1, c.INSTRUCOES2, c.INSTRUCOES3, c.TIPO, "
    "c.LAYOUT, (select first 1 b.BANCO from c000013 b where b.NUMERO = c.CODBANCO) as NOMEBANCO from c000041 c ");

// Expects q to stand on a row of kSelecaoConta. Fields are read by column name, so a column added
// here must also be added to that select.
ContaCorrente contaDe(const db::Consulta& q) {
    ContaCorrente c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.codbanco = q.texto(QStringLiteral("CODBANCO"));
    c.banco = q.texto(QStringLiteral("NOMEBANCO"));
    c.agencia = q.texto(QStringLiteral("AGENCIA"));
    c.agenciadig = q.texto(QStringLiteral("AGENCIADIG"));
    c.nome_agencia = q.texto(QStringLiteral("NOME_AGENCIA"));
    c.conta = q.texto(QStringLiteral("CONTA"));
    c.contadig = q.texto(QStringLiteral("CONTADIG"));
    c.titular = q.texto(QStringLiteral("TITULAR"));
    c.fisicajuridica = q.texto(QStringLiteral("FISICAJURIDICA"));
    c.cpfcnpj = q.texto(QStringLiteral("CPFCNPJ"));
    c.codcedente = q.texto(QStringLiteral("CODCEDENTE"));
    c.nossonum = q.texto(QStringLiteral("NOSSONUM"));
    c.instrucoes1 = q.texto(QStringLiteral("INSTRUCOES1"));
    c.instrucoes2 = q.texto(QStringLiteral("INSTRUCOES2"));
    c.instrucoes3 = q.texto(QStringLiteral("INSTRUCOES3"));
    c.tipo = static_cast<int>(q.inteiro(QStringLiteral("TIPO")));
    c.layout = static_cast<int>(q.inteiro(QStringLiteral("LAYOUT")));
    return c;
}

// Needs the eight entry columns in the caller's select, as extrato lists them. VALOR keeps its
// stored sign.
LancamentoBanco lancamentoDe(const db::Consulta& q) {
    LancamentoBanco l;
    l.codigo = q.texto(QStringLiteral("CODIGO"));
    l.codcontacorrente = q.texto(QStringLiteral("CODCONTACORRENTE"));
    l.data = q.data(QStringLiteral("DATA"));
    l.documento = q.texto(QStringLiteral("DOCUMENTO"));
    l.historico = q.texto(QStringLiteral("HISTORICO"));
    l.tipo = q.texto(QStringLiteral("TIPO"));
    l.valor = q.moeda(QStringLiteral("VALOR"));
    l.codconta = q.texto(QStringLiteral("CODCONTA"));
    return l;
}

// Adds the entries of one account that meet condicao, which is pasted into the SQL and must use
// :DE. A condition that also uses :ATE needs a valid ate, since an invalid date leaves that
// parameter unbound. The cast makes the database add decimals with four places.
Moeda soma(db::Conexao& conexao, const QString& condicao, const QString& conta, const QDate& de, const QDate& ate) {
    db::Consulta q(conexao, QStringLiteral("select sum(cast(VALOR as numeric(18,4))) from c000042 "
                                           "where CODCONTACORRENTE = :C and ") +
                                condicao);
    q.param(QStringLiteral("C"), conta);
    q.param(QStringLiteral("DE"), de);
    if (ate.isValid())
        q.param(QStringLiteral("ATE"), ate);
    // A sum without group by yields one row even when no entry matches, and its value is then
    // null. The column has no alias, so its name is looked up by position.
    return q.proxima() ? q.moeda(q.nomeColuna(0)) : Moeda();
}

}  // namespace

QList<ContaCorrente> listarContasCorrentes(db::Conexao& conexao) {
    // The code breaks ties between accounts with the same number, which keeps the order stable
    // from one call to the next.
    db::Consulta q(conexao, kSelecaoConta + QStringLiteral("order by c.CONTA, c.CODIGO"));
    QList<ContaCorrente> r;
    while (q.proxima())
        r << contaDe(q);
    return r;
}

std::optional<ContaCorrente> lerContaCorrente(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, kSelecaoConta + QStringLiteral("where c.CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return contaDe(q);
}

// Letter case is ignored, and blanks around the searched number are dropped. If several accounts
// carry the number, the one with the lowest code is returned.
std::optional<ContaCorrente> localizarContaPorNumero(db::Conexao& conexao, const QString& conta) {
    db::Consulta q(conexao, kSelecaoConta + QStringLiteral("where upper(c.CONTA) = upper(:C) order by c.CODIGO"));
    q.param(QStringLiteral("C"), conta.trimmed());
    if (!q.proxima())
        return std::nullopt;
    return contaDe(q);
}

// Joins banks and accounts in memory after two queries. The exists clause leaves out banks without
// accounts.
QList<BancoDaArvore> arvoreDeContas(db::Conexao& conexao) {
    QList<BancoDaArvore> r;
    db::Consulta q(conexao, QStringLiteral("select b.NUMERO, b.BANCO from c000013 b where exists "
                                           "(select 1 from c000041 c where c.CODBANCO = b.NUMERO) order by b.NUMERO"));
    while (q.proxima())
        r << BancoDaArvore{q.texto(QStringLiteral("NUMERO")), q.texto(QStringLiteral("BANCO")), {}};
    // Read once for all banks. The accounts under a bank keep this list's order, by number and
    // then code.
    const QList<ContaCorrente> contas = listarContasCorrentes(conexao);
    for (BancoDaArvore& b : r)
        for (const ContaCorrente& c : contas)
            if (c.codbanco == b.numero)
                b.contas << c;
    return r;
}

namespace {

// The account's columns as written; the codes of a read row compare the same way.
core::LinhaLida colunasContaCorrente(const ContaCorrente& c) {
    // The keys serve as column names and as parameter names in gravarContaCorrente. A bank code of
    // "1" becomes "001", and a blank one becomes a null string. The bank's name is left out
    // because it is looked up in c000013 and is not a column of c000041.
    return {{QStringLiteral("CODIGO"), c.codigo},
            {QStringLiteral("CODBANCO"),
             c.codbanco.trimmed().isEmpty() ? QString() : core::zerarcodigo(c.codbanco.trimmed(), 3)},
            {QStringLiteral("AGENCIA"), c.agencia},
            {QStringLiteral("AGENCIADIG"), c.agenciadig},
            {QStringLiteral("NOME_AGENCIA"), c.nome_agencia},
            {QStringLiteral("CONTA"), c.conta},
            {QStringLiteral("CONTADIG"), c.contadig},
            {QStringLiteral("TITULAR"), c.titular},
            {QStringLiteral("FISICAJURIDICA"), c.fisicajuridica},
            {QStringLiteral("CPFCNPJ"), c.cpfcnpj},
            {QStringLiteral("CODCEDENTE"), c.codcedente},
            {QStringLiteral("NOSSONUM"), c.nossonum},
            {QStringLiteral("INSTRUCOES1"), c.instrucoes1},
            {QStringLiteral("INSTRUCOES2"), c.instrucoes2},
            {QStringLiteral("INSTRUCOES3"), c.instrucoes3},
            {QStringLiteral("TIPO"), c.tipo},
            {QStringLiteral("LAYOUT"), c.layout}};
}

}  // namespace

// Builds the insert or the update from the same column map, so a column added to
// colunasContaCorrente reaches both statements and the comparison with the row as read.
void gravarContaCorrente(db::Conexao& conexao, const ContaCorrente& c, bool inserindo, const ContaCorrente* lida) {
    // Comes before the posting because the update branch below dereferences lida.
    if (!inserindo)
        core::exigirLinhaLida(lida, QStringLiteral("c000041"));
    const core::LinhaLida valores = colunasContaCorrente(c);
    QStringList nomes = valores.keys(), params, pares;
    // For CODBANCO this yields ":CODBANCO" for the insert and "CODBANCO = :CODBANCO" for the
    // update. CODIGO stays out of the set list because it is the key in the where clause, but it
    // is still bound with the others.
    for (const QString& n : nomes) {
        params << QLatin1Char(':') + n;
        if (n != QLatin1String("CODIGO"))
            pares << n + QStringLiteral(" = :") + n;
    }
    core::postar(conexao, [&] {
        if (!inserindo) {
            // the slips raise NOSSONUM: a save over an older read would hand numbers out again
            core::LinhaLida l = colunasContaCorrente(*lida);
            // The comparison must look at the row about to be updated, so the code comes from c
            // even if lida holds another one.
            l.insert(QStringLiteral("CODIGO"), c.codigo);
            core::conferirLinhaLida(conexao, QStringLiteral("c000041"), nomes, l);
        }
        // Runs in the same posting as the comparison above, and after it, so a row that no longer
        // matches stops the save before this statement.
        db::Consulta q(conexao, inserindo ? QStringLiteral("insert into c000041 (%1) values (%2)")
                                                .arg(nomes.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")))
                                          : QStringLiteral("update c000041 set %1 where CODIGO = :CODIGO")
                                                .arg(pares.join(QStringLiteral(", "))));
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            q.param(it.key(), it.value());
        // No row touched means the update found no account with this code.
        if (q.executar() == 0)
            throw Recusa(QStringLiteral("Não foi possível localizar a conta!"));
    });
}

// Removes the entries before the account they point to, both in one posting. Row counts are not
// checked, so a code without an account raises no refusal here.
void excluirContaCorrente(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        db::Consulta l(conexao, QStringLiteral("delete from c000042 where CODCONTACORRENTE = :C"));
        l.param(QStringLiteral("C"), codigo);
        l.executar();
        db::Consulta c(conexao, QStringLiteral("delete from c000041 where CODIGO = :C"));
        c.param(QStringLiteral("C"), codigo);
        c.executar();
    });
}

// Stores valor exactly as given and does not derive its sign from tipo. A caller holding a typed
// amount passes it through lancamentoDigitado first.
void inserirLancamentoBanco(db::Conexao& conexao, const LancamentoBanco& l) {
    // Checked before any SQL is built: the code is the key by which the entry is later altered or
    // deleted.
    if (l.codigo.isEmpty())
        throw core::Erro(QStringLiteral("Lançamento bancário sem código."));
    db::Consulta q(conexao, QStringLiteral("insert into c000042 (CODIGO, CODCONTACORRENTE, DATA, DOCUMENTO, HISTORICO, "
                                           "TIPO, VALOR, CODCONTA) values (:CODIGO, :CODCONTACORRENTE, :DATA, "
                                           ":DOCUMENTO, :HISTORICO, :TIPO, :VALOR, :CODCONTA)"));
    q.param(QStringLiteral("CODIGO"), l.codigo);
    q.param(QStringLiteral("CODCONTACORRENTE"), l.codcontacorrente);
    // An invalid date is stored as null. Such an entry meets neither date condition of extrato, so
    // it counts in no balance.
    q.param(QStringLiteral("DATA"), l.data.isValid() ? QVariant(l.data) : QVariant());
    q.param(QStringLiteral("DOCUMENTO"), l.documento.left(15));
    q.param(QStringLiteral("HISTORICO"), l.historico.left(50));
    q.param(QStringLiteral("TIPO"), l.tipo);
    q.param(QStringLiteral("VALOR"), l.valor);
    q.param(QStringLiteral("CODCONTA"), l.codconta);
    q.executar();
}

// Undoes the sign set by lancamentoDigitado: a debit stored as -150.00 is shown as 150.00, and a
// credit is returned unchanged.
Moeda valorDigitavel(const LancamentoBanco& l) {
    return l.tipo == QLatin1String("D") ? -l.valor : l.valor;
}

// Works on its own copy of the entry and returns it. The type is trimmed and upper-cased before
// the test, so " d" is accepted and stored as "D"; with 150.00 typed, the value becomes -150.00.
LancamentoBanco lancamentoDigitado(LancamentoBanco l, Moeda digitado) {
    l.tipo = l.tipo.trimmed().toUpper();
    if (l.tipo != QLatin1String("D") && l.tipo != QLatin1String("C"))
        throw Recusa(QStringLiteral("Favor Digitar \"D\" para Débito ou \"C\" para Crédito"));
    l.valor = l.tipo == QLatin1String("D") ? -digitado : digitado;
    return l;
}

void gravarLancamentoBanco(db::Conexao& conexao, const LancamentoBanco& l, bool inserindo) {
    core::postar(conexao, [&] {
        if (inserindo) {
            inserirLancamentoBanco(conexao, l);
            // Leaves the lambda, not the whole save: control goes back to core::postar.
            return;
        }
        // CODCONTACORRENTE is not in the set list, so an alteration cannot move an entry to
        // another account.
        db::Consulta q(conexao, QStringLiteral("update c000042 set DATA = :DATA, DOCUMENTO = :DOCUMENTO, "
                                               "HISTORICO = :HISTORICO, TIPO = :TIPO, VALOR = :VALOR, "
                                               "CODCONTA = :CODCONTA where CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), l.codigo);
        q.param(QStringLiteral("DATA"), l.data.isValid() ? QVariant(l.data) : QVariant());
        q.param(QStringLiteral("DOCUMENTO"), l.documento.left(15));
        q.param(QStringLiteral("HISTORICO"), l.historico.left(50));
        q.param(QStringLiteral("TIPO"), l.tipo);
        q.param(QStringLiteral("VALOR"), l.valor);
        q.param(QStringLiteral("CODCONTA"), l.codconta);
        // An entry deleted in the meantime touches no row and is refused, so the screen does not
        // take the save as done.
        if (q.executar() == 0)
            throw Recusa(QStringLiteral("Nenhum registro foi selecionado!"));
    });
}

void excluirLancamentoBanco(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000042 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        q.executar();
    });
}

// Balances are summed by the database and the entries are read separately. With 100.00 before the
// period and entries of 50.00 and -30.00 within it, saldoAnterior is 100.00 and saldo is 120.00.
Extrato extrato(db::Conexao& conexao, const QString& codigoConta, const QDate& de, const QDate& ate) {
    Extrato e;
    // The empty date is invalid, so soma leaves :ATE unbound; this condition does not use it.
    e.saldoAnterior = soma(conexao, QStringLiteral("DATA < :DE"), codigoConta, de, {});
    // DATA may carry a time of day when another program wrote it: the last day counts whole
    e.saldo = e.saldoAnterior +
              soma(conexao, QStringLiteral("DATA >= :DE and DATA < dateadd(1 day to cast(:ATE as date))"), codigoConta,
                   de, ate);
    // Must keep the same date limits as the sum above, or the listed entries would no longer
    // account for the difference between saldoAnterior and saldo.
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CODCONTACORRENTE, DATA, DOCUMENTO, HISTORICO, TIPO, VALOR, "
                                           "CODCONTA from c000042 where CODCONTACORRENTE = :C and DATA >= :DE and "
                                           "DATA < dateadd(1 day to cast(:ATE as date)) order by DATA, CODIGO"));
    q.param(QStringLiteral("C"), codigoConta);
    q.param(QStringLiteral("DE"), de);
    q.param(QStringLiteral("ATE"), ate);
    while (q.proxima())
        e.lancamentos << lancamentoDe(q);
    return e;
}

// Uses two connections: accounts, entries and issuer come from Conexao, while the heading and
// balances pass through a work row on ConexaoLocal.
platform::Documento gerarExtratoConta(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const ContaCorrente& conta,
                                      const QDate& de, const QDate& ate) {
    const Extrato e = extrato(Conexao, conta.codigo, de, ate);
    core::LinhaRelatorio linha;
    linha.LINHA[0] = QStringLiteral("EXTRATO DE CONTA CORRENTE");
    linha.LINHA[1] = QStringLiteral("BANCO: ") + conta.banco + QStringLiteral(" AGÊNCIA: ") + conta.agencia;
    linha.LINHA[2] = QStringLiteral("CONTA: ") + conta.conta + QStringLiteral("  -  TITULAR: ") + conta.titular;
    linha.LINHA[4] = QStringLiteral("PERÍODO: ") + de.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" A ") +
                     ate.toString(QStringLiteral("dd/MM/yyyy"));
    // The template receives both balances ready-made; it does not have to add up the entries.
    linha.VALOR[0] = e.saldoAnterior;
    linha.VALOR[1] = e.saldo;
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    platform::Dados dados;
    {
        // Repeats the account, period and order of extrato, so the printed lines agree with the
        // balances in the work row. The quoted aliases become the dataset's field names, and
        // debits come out negative.
        db::Consulta q(Conexao, QStringLiteral("select DATA, DOCUMENTO, HISTORICO as \"HISTÓRICO\", "
                                               "VALOR as \"VALOR-R$\" from c000042 where CODCONTACORRENTE = :C and "
                                               "DATA >= :DE and DATA < dateadd(1 day to cast(:ATE as date)) "
                                               "order by DATA, CODIGO"));
        q.param(QStringLiteral("C"), conta.codigo);
        q.param(QStringLiteral("DE"), de);
        q.param(QStringLiteral("ATE"), ate);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fscontacorrente"), q));
    }
    // Has to follow gravarLinhaRelatorio, which writes the row this dataset reads.
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000152.fr3"), platform::SemModelo::RelatorioVazio);
    return platform::montar(modelo, dados);
}

}  // namespace caixa
