/*
 * Runs the search and list definitions of the registers through the core lookup functions, on a
 * database made from the schema. The first test goes through each definition without adding rows,
 * to prove that its columns, options and return fields match the tables. The others insert a few
 * rows and compare what is found, including its order. Results arrive in a table model, which the
 * coluna helper reduces to one column for comparison.
 */
#include "cadastros/localizar.h"
#include "core/modulo.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using core::Referencia;

// One database and one explicit connection serve both the inserts and the lookups of a test.
class Lookups : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override { conexao.abrir(banco.parametros()); }

    // Confirms after each statement, so the rows are committed before a lookup starts and no
    // transaction is left open by an insert.
    void executar(const QString& sql) {
        conexao.executar(sql);
        conexao.confirmar();
    }

    // Keeps the model's row order, so comparing with a list checks the sorting as well as the
    // matches.
    static QStringList coluna(const db::ModeloTabela& m, const QString& c) {
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.valor(i, c).toString();
        return r;
    }
};

// Every lookup's columns, options and order exist in the tables as made
// from the schema: a statement that fails would show an empty grid.
TEST_F(Lookups, TodasAsListasEPesquisasRodamSobreAsTabelas) {
    // Pairs a definition with a label that appears only in failure messages.
    struct Busca {
        const char* nome;
        const core::DefinicaoBusca& def;
    } buscas[] = {{"cliente", cadastros::buscaCliente()},
                  {"fornecedor", cadastros::buscaFornecedor()},
                  {"funcionario", cadastros::buscaFuncionario()},
                  {"cidade", cadastros::buscaCidade()},
                  {"cnae", cadastros::buscaCnae()},
                  {"empresa", cadastros::buscaEmpresa()},
                  {"transportador", cadastros::buscaTransportador()},
                  {"servico", cadastros::buscaServico()},
                  {"grupo de servico", cadastros::buscaGrupoServico()},
                  {"veiculo de cliente", cadastros::buscaClienteVeiculo()},
                  {"veiculo", cadastros::buscaVeiculo()}};
    for (const Busca& b : buscas) {
        const int colunas = static_cast<int>(b.def.lista.colunas.size());
        // One model is refilled by each call for the same definition, so the column count is
        // checked again after each of them.
        db::ModeloTabela m;
        core::abrirListaInicial(conexao, b.def, m);
        EXPECT_EQ(m.columnCount(), colunas) << b.nome;
        for (const core::OpcaoBusca& o : b.def.opcoes)
            for (Referencia r : {Referencia::Inicio, Referencia::Parte}) {
                // the collation and the document expression hold for the column's type
                EXPECT_NO_THROW(db::Consulta(conexao, core::instrucaoPesquisa(b.def, o.coluna, r))
                                    .param(QStringLiteral("texto"), QStringLiteral("A"))
                                    .proxima())
                    << b.nome << " " << o.rotulo.toStdString();
                // The direct query above brings a database error to light; this call checks that
                // the normal search path also fills the model with the full set of columns.
                core::pesquisar(conexao, b.def, o.coluna, r, QStringLiteral("A"), m);
                EXPECT_EQ(m.columnCount(), colunas) << b.nome << " " << o.rotulo.toStdString();
            }
        // A definition without a preset column cannot be opened with one, so it is passed over.
        if (!b.def.colunaPreset.isEmpty()) {
            core::abrirPreset(conexao, b.def, QStringLiteral("A"), m);
            EXPECT_EQ(m.columnCount(), colunas) << b.nome;
        }
        // These are the columns a caller gets back from the chosen row. A name missing from the
        // model would leave the caller without its value.
        for (const QStringList& retorno : b.def.retornos)
            for (const QString& c : retorno)
                EXPECT_TRUE(m.nomesColunas().contains(c)) << b.nome << " " << c.toStdString();
    }
    struct Lista {
        const char* nome;
        const core::DefinicaoLista& def;
    } listas[] = {{"regiao", cadastros::listaRegiao()},
                  {"funcionario", cadastros::listaFuncionario()},
                  {"veiculo", cadastros::listaVeiculo()},
                  {"setor", cadastros::listaSetor()},
                  {"conta corrente", cadastros::listaContaCorrente()},
                  {"cliente", cadastros::listaCliente()},
                  {"fornecedor", cadastros::listaFornecedor()},
                  {"transportador", cadastros::listaTransportador()},
                  {"grupo de servico", cadastros::listaGrupoServico()}};
    for (const Lista& l : listas) {
        db::ModeloTabela m;
        core::abrirLista(conexao, l.def, m);
        EXPECT_EQ(m.columnCount(), static_cast<int>(l.def.lista.colunas.size())) << l.nome;
        // The key must be among the loaded columns, otherwise a chosen row could not be
        // identified.
        EXPECT_TRUE(m.nomesColunas().contains(l.def.chave)) << l.nome;
    }
}

TEST_F(Lookups, ClientePorDocumentoENomeEFornecedorPorParte) {
    // The documents place "123" at the start, in the middle or nowhere, and one contains letters.
    // The doubled quote in O''NEIL is SQL's way of writing one inside a literal.
    for (const char* linha : {"'000001', 'SILVA JOSE', '123.456.789-09'",
                              "'000002', 'SILVEIRA MARIA', '987.654.321-00'", "'000003', 'ANA SILVA', '123.111.222-33'",
                              "'000004', 'O''NEIL', '11.222.333/0001-81'", "'000005', 'JOAO', '001.123.567-89'",
                              "'000006', 'JOSÉ CONCEIÇÃO', '12.ABC.345/01DE-35'"})
        executar(QStringLiteral("insert into c000007 (CODIGO, NOME, CPF) values (%1)").arg(QString::fromUtf8(linha)));
    // "ABC" stands at the start of one name and inside another; "AB CD" is a near miss that
    // neither kind of search may return.
    for (const char* linha : {"'000001', 'ABC COMERCIO'", "'000002', 'XABCX LTDA'", "'000003', 'AB CD'"})
        executar(QStringLiteral("insert into c000009 (CODIGO, NOME) values (%1)").arg(QLatin1String(linha)));
    // Expected names follow the order of the searched column. For "123" anywhere in the CPF, JOAO
    // (001.123) precedes ANA (123.111) and SILVA JOSE (123.456). An empty text finds nothing
    // instead of everything, and a text shaped like SQL is compared as plain data. "3330001"
    // matches 11.222.333/0001-81 across its punctuation.
    struct Caso {
        const core::DefinicaoBusca& def;
        const char* opcao;
        Referencia ref;
        const char* texto;
        QStringList nomes;
    } casos[] = {
        {cadastros::buscaCliente(), "CPF", Referencia::Inicio, "123", {"ANA SILVA", "SILVA JOSE"}},
        {cadastros::buscaCliente(), "CPF", Referencia::Parte, "123", {"JOAO", "ANA SILVA", "SILVA JOSE"}},
        {cadastros::buscaCliente(), "NOME", Referencia::Parte, "sil", {"ANA SILVA", "SILVA JOSE", "SILVEIRA MARIA"}},
        {cadastros::buscaCliente(), "NOME", Referencia::Inicio, "O'N", {"O'NEIL"}},
        {cadastros::buscaCliente(), "NOME", Referencia::Parte, "' or 1=1 --", {}},
        {cadastros::buscaCliente(), "CODIGO", Referencia::Inicio, "", {}},
        // names without regard to case or accents, documents with or without punctuation
        {cadastros::buscaCliente(), "NOME", Referencia::Inicio, "JOSE", {"JOSÉ CONCEIÇÃO"}},
        {cadastros::buscaCliente(), "NOME", Referencia::Parte, "conceicao", {"JOSÉ CONCEIÇÃO"}},
        {cadastros::buscaCliente(), "NOME", Referencia::Inicio, "josé c", {"JOSÉ CONCEIÇÃO"}},
        {cadastros::buscaCliente(), "CPF", Referencia::Inicio, "12345678909", {"SILVA JOSE"}},
        {cadastros::buscaCliente(), "CPF", Referencia::Inicio, "123.456", {"SILVA JOSE"}},
        {cadastros::buscaCliente(), "CPF", Referencia::Inicio, "11222333000181", {"O'NEIL"}},
        {cadastros::buscaCliente(), "CPF", Referencia::Inicio, "11.222.333/0001-81", {"O'NEIL"}},
        {cadastros::buscaCliente(), "CPF", Referencia::Inicio, "12abc34501de35", {"JOSÉ CONCEIÇÃO"}},
        {cadastros::buscaCliente(), "CPF", Referencia::Parte, "3330001", {"O'NEIL"}},
        {cadastros::buscaFornecedor(), "NOME", Referencia::Parte, "ABC", {"ABC COMERCIO", "XABCX LTDA"}},
        {cadastros::buscaFornecedor(), "NOME", Referencia::Inicio, "ABC", {"ABC COMERCIO"}},
    };
    for (const Caso& c : casos) {
        db::ModeloTabela m;
        // The typed text is decoded as UTF-8 because some cases contain accents, such as "josé c".
        core::pesquisar(conexao, c.def, QString::fromLatin1(c.opcao), c.ref, QString::fromUtf8(c.texto), m);
        EXPECT_EQ(coluna(m, QStringLiteral("NOME")), c.nomes) << c.opcao << " " << c.texto;
    }

    // The cities as the IBGE list spells them, found as a till keyboard types them.
    db::ModeloTabela cidades;
    // The cities are already in the new database, so nothing is inserted first. The check asks
    // only whether the name is included, since other cities may begin the same way.
    core::pesquisar(conexao, cadastros::buscaCidade(), QStringLiteral("CIDADE"), Referencia::Inicio,
                    QStringLiteral("SAO PAULO"), cidades);
    EXPECT_TRUE(coluna(cidades, QStringLiteral("CIDADE")).contains(QStringLiteral("SÃO PAULO")));

    // A preset handed by a caller is a prefix of the name, and only a value.
    db::ModeloTabela m;
    // ANA SILVA contains "SIL" but does not begin with it, so the preset must leave her out.
    core::abrirPreset(conexao, cadastros::buscaCliente(), QStringLiteral("SIL"), m);
    EXPECT_EQ(coluna(m, QStringLiteral("NOME")), (QStringList{"SILVA JOSE", "SILVEIRA MARIA"}));
    core::abrirPreset(conexao, cadastros::buscaCliente(), QStringLiteral("O'"), m);
    EXPECT_EQ(coluna(m, QStringLiteral("NOME")), QStringList{"O'NEIL"});
}

// Checks that the account list takes the bank's name from another table and keeps accounts whose
// bank is unknown.
TEST_F(Lookups, ContaCorrenteTrazONomeDoBanco) {
    executar(QStringLiteral("insert into c000013 (NUMERO, BANCO) values ('001', 'BANCO DO BRASIL')"));
    executar(
        QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, CONTA, TITULAR, SALDO) "
                       "values ('000001', '001', '1234', '5678-9', 'LOJA', 10.5)"));
    // Bank 999 has no row, so this account must still be listed, with a blank name. A join that
    // demanded a match would lose it.
    executar(
        QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, CONTA, TITULAR, SALDO) "
                       "values ('000002', '999', '4321', '1111-1', 'OUTRA', 0)"));
    db::ModeloTabela m;
    core::abrirLista(conexao, cadastros::listaContaCorrente(), m);
    EXPECT_EQ(coluna(m, QStringLiteral("BANCO")), (QStringList{"BANCO DO BRASIL", ""}));
    // "11" occurs in account 1111-1 and not in 5678-9, so the search lands on the second row,
    // which is then returned as values by column name.
    const auto linha = core::linhaModelo(m, core::localizarParcial(m, QStringLiteral("CONTA"), QStringLiteral("11")));
    ASSERT_TRUE(linha);
    EXPECT_EQ(linha->value(QStringLiteral("CODIGO")).toString(), QStringLiteral("000002"));
    // The bank code comes from the account itself, so it is present even though the name is blank.
    EXPECT_EQ(linha->value(QStringLiteral("CODBANCO")).toString(), QStringLiteral("999"));
}

}  // namespace
