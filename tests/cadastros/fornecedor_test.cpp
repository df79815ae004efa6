/*
 * Runs the supplier functions against a test database and checks both what they return and the
 * rows they leave behind. A typical test takes a new supplier from the fixture, saves it, then
 * reads the supplier, contact and log tables directly with SQL. The later tests insert invoices,
 * stock movements and products by hand and check the totals, purchase suggestions and period
 * listings computed from them. Codes are handed out in sequence, so the literal '000001' in the
 * SQL means the first supplier a test creates. Saving needs the row as it was read, or
 * core::linhaNova for an insertion, because that row is what reveals a change made elsewhere.
 */
#include "cadastros/fornecedor.h"
#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "cadastros/sugestao_compra.h"
#include "support/registro_alterado.h"
#include "cadastro_banco.h"

#include <gtest/gtest.h>

using cadastros::Fornecedor;

namespace {

// The base SetUp has to run first, since checking for the extra tables already queries the
// database.
class FornecedorBanco : public teste::CadastroBanco {
protected:
    void SetUp() override {
        CadastroBanco::SetUp();
        // Payables and purchase invoices belong to other subsystems; a
        // database made before them gets the columns these screens read.
        garantirTabela(QStringLiteral("C000046"),
                       QStringLiteral("create table c000046 (CODIGO varchar(6), CODFORNECEDOR varchar(6), "
                                      "CODNOTA varchar(6), CODCONTA varchar(6), DATA_VENCIMENTO timestamp, "
                                      "DATA_PAGAMENTO timestamp, VALOR double precision, VALORPAGO double precision, "
                                      "DOCUMENTO varchar(20), HISTORICO varchar(60), NOTAFISCAL varchar(10), "
                                      "SITUACAO integer)"));
        garantirTabela(QStringLiteral("C000087"),
                       QStringLiteral("create table c000087 (CODIGO varchar(10), NUMERO varchar(10), "
                                      "CODFORNECEDOR varchar(10), DATA_LANCAMENTO timestamp, "
                                      "TOTAL_NOTA double precision)"));
        garantirTabela(QStringLiteral("C000088"),
                       QStringLiteral("create table c000088 (CODIGO varchar(10), CODNOTA varchar(10), "
                                      "CODPRODUTO varchar(13), PRODUTO varchar(60), UN_COMPRA varchar(5), "
                                      "QTDE double precision, UNITARIO double precision, TOTAL double precision, "
                                      "DATA timestamp, NOTAFISCAL varchar(10))"));
    }
    // Firebird stores unquoted identifiers in upper case, so nome must be given in upper case even
    // though the DDL spells the table in lower case. With a lower-case name the lookup would find
    // nothing and the create would run against an existing table.
    void garantirTabela(const QString& nome, const QString& ddl) {
        if (linhas(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = '%1'").arg(nome)).isEmpty())
            executar(ddl);
    }
    // Each call takes a supplier code from the database, saved or not. The state is filled in
    // because a save without a valid one is refused; tests of that refusal overwrite it.
    Fornecedor novo(const QString& nome) {
        Fornecedor f = cadastros::novoFornecedor(econexao2);
        f.NOME = nome;
        f.UF = QStringLiteral("SP");
        return f;
    }
};

TEST_F(FornecedorBanco, NovoGravaContatoELogESemDevolverCodigo) {
    // The apostrophe in the name has to survive the supplier row, the contact row and the log
    // message unchanged.
    Fornecedor f = novo(QStringLiteral("DISTRIBUIDORA D'OESTE"));
    EXPECT_EQ(f.CODIGO, QStringLiteral("000001"));
    EXPECT_EQ(f.TIPO, 2);
    EXPECT_EQ(f.ASSISTENCIA_TECNICA, 0);
    EXPECT_EQ(f.DATA.date(), QDate::currentDate());
    f.TELEFONE1 = QStringLiteral("(11)3333-4444");
    f.EMAIL = QStringLiteral("vendas@oeste.com");
    f.FAX = QStringLiteral("(11)3333-5555");
    f.HOMEPAGE = QStringLiteral("oeste.com");
    // The flag true marks an insertion, and core::linhaNova stands where an alteration would pass
    // the row as read.
    cadastros::gravarFornecedor(conexoes(), f, true, operador, core::linhaNova);

    const auto lido = cadastros::lerFornecedor(econexao2, f.CODIGO);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->NOME, QStringLiteral("DISTRIBUIDORA D'OESTE"));
    // The test never sets IE, so this value is filled in on the way from a new supplier to the
    // stored row.
    EXPECT_EQ(lido->IE, QStringLiteral("ISENTO"));
    // isNull() is stricter than a comparison with QString(): an untouched representative name must
    // be stored as null, not as an empty text.
    EXPECT_TRUE(lido->REP_NOME.isNull());
    // The contact is a copy of the supplier's data made during the save. The QString() entries for
    // TELEFONE3 and CELULAR match null as well as empty text, because Qt compares the two as
    // equal.
    EXPECT_EQ(linhas(QStringLiteral("select NOME, TIPO, TIPOI, TELEFONE1, TELEFONE3, CELULAR, EMAIL, FAX, HOMEPAGE "
                                    "from c000034")),
              (QList<QStringList>{{QStringLiteral("DISTRIBUIDORA D'OESTE"), QStringLiteral("FORNECEDOR"),
                                   QStringLiteral("3"), QStringLiteral("(11)3333-4444"), QString(), QString(),
                                   QStringLiteral("vendas@oeste.com"), QStringLiteral("(11)3333-5555"),
                                   QStringLiteral("oeste.com")}}));
    // The level in the log follows the operation: 1 for an inclusion, 2 for an alteration and 3
    // for an exclusion, as the checks further down show.
    EXPECT_EQ(linhas(QStringLiteral("select UCIdUser, UCMsg, UCNivel from UCLog")),
              (QList<QStringList>{{QStringLiteral("7"), QStringLiteral("Incluiu Fornecedor - DISTRIBUIDORA D'OESTE"),
                                   QStringLiteral("1")}}));

    // an alteration writes no second contact
    Fornecedor a = *lido;
    a.OBS1 = QStringLiteral("ALTERADO");
    // &*lido passes the address of the row held by the optional, so the save can compare it with
    // what is stored now; lido must outlive the call.
    cadastros::gravarFornecedor(conexoes(), a, false, operador, &*lido);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000034")), (QList<QStringList>{{QStringLiteral("1")}}));
    EXPECT_EQ(linhas(QStringLiteral("select UCMsg, UCNivel from UCLog where UCMsg starting with 'Alterou'")),
              (QList<QStringList>{{QStringLiteral("Alterou Fornecedor - DISTRIBUIDORA D'OESTE"), QStringLiteral("2")}}));

    // a cancelled new supplier keeps its code spent
    const Fornecedor cancelado = cadastros::novoFornecedor(econexao2);
    // The saved supplier took 000001 and the cancelled one 000002. As the code is not given back,
    // the next new supplier gets 000003 and the sequence keeps a gap.
    EXPECT_FALSE(core::devolverCodigoCancelado(econexao2, QStringLiteral("000009"), cancelado.CODIGO));
    EXPECT_EQ(cadastros::novoFornecedor(econexao2).CODIGO, QStringLiteral("000003"));
}

// Each case breaks one rule and leaves the other fields valid. The exception carries the text, the
// title and the name of the field at fault, and all three are compared. An empty state and an
// unknown one such as XX give different messages for the same field.
TEST_F(FornecedorBanco, RecusasDeGravacaoNaoEscrevemNada) {
    const struct {
        const char* nome;
        const char* uf;
        const char* texto;
        const char* campo;
    } casos[] = {{"", "SP", "Favor informar um nome válido para este fornecedor!", "NOME"},
                 {"SEM ESTADO", "", "Favor informar um Estado válido para este fornecedor!", "UF"},
                 {"ESTADO ERRADO", "XX", "Unidade de Federação Inválida...", "UF"}};
    for (const auto& c : casos) {
        Fornecedor f = novo(QString::fromUtf8(c.nome));
        f.UF = QString::fromUtf8(c.uf);
        try {
            cadastros::gravarFornecedor(conexoes(), f, true, operador, core::linhaNova);
            ADD_FAILURE() << c.texto;
        } catch (const cadastros::ErroCadastro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto));
            EXPECT_EQ(e.titulo(), QStringLiteral("Atenção"));
            EXPECT_EQ(e.campo(), QLatin1String(c.campo));
        }
    }
    // Validation has to come before the first write: a refused save leaves neither supplier, nor
    // contact, nor log entry.
    for (const char* tabela : {"c000009", "c000034", "UCLog"})
        EXPECT_TRUE(linhas(QStringLiteral("select 1 from %1").arg(QLatin1String(tabela))).isEmpty()) << tabela;
}

// Type 2 takes a CNPJ, while types 1, 3 and 4 take a CPF. The cases cover digits alone and already
// formatted input, which both end in the formatted form. 11222333000182 differs from the valid
// number only in its last check digit, and 52998224725 is a valid CPF that is still refused for
// type 2. An empty document is accepted and stays empty.
TEST_F(FornecedorBanco, DocumentoPorTipo) {
    const struct {
        int tipo;
        const char* digitado;
        const char* gravado;  // nullptr: refused with `erro`
        const char* erro;
    } casos[] = {
        {2, "11222333000181", "11.222.333/0001-81", nullptr},
        {2, "11.222.333/0001-81", "11.222.333/0001-81", nullptr},
        {2, "11222333000182", nullptr, "CNPJ Inválido!"},
        {2, "52998224725", nullptr, "CNPJ Inválido!"},
        {1, "52998224725", "529.982.247-25", nullptr},
        {3, "529.982.247-25", "529.982.247-25", nullptr},
        {4, "11222333000181", nullptr, "CPF Inválido!"},
        {1, "", "", nullptr},
    };
    for (const auto& c : casos) {
        // A null gravado selects the branch that expects an exception, so each row of the table
        // must fill exactly one of gravado and erro.
        if (c.gravado) {
            EXPECT_EQ(cadastros::documentoFornecedor(c.tipo, QString::fromUtf8(c.digitado)),
                      QString::fromUtf8(c.gravado))
                << c.digitado;
        } else {
            try {
                cadastros::documentoFornecedor(c.tipo, QString::fromUtf8(c.digitado));
                ADD_FAILURE() << c.digitado;
            } catch (const cadastros::ErroCadastro& e) {
                EXPECT_EQ(e.texto(), QString::fromUtf8(c.erro)) << c.digitado;
            }
        }
    }
}

// Needs no database, hence the plain TEST. The labels can be asked for by the type's text or by
// its stored number, and a text that is not a known type throws instead of falling back to default
// labels.
TEST(FornecedorRotulos, SeguemOTipo) {
    EXPECT_EQ(cadastros::rotulosTipoFornecedor(QStringLiteral("OUTROS")).documento, QStringLiteral("CPF/CNPJ::"));
    EXPECT_EQ(cadastros::rotulosTipoFornecedor(QStringLiteral("FÍSICA")).ie, QStringLiteral("C.Identidade:"));
    EXPECT_EQ(cadastros::rotulosTipoFornecedor(QStringLiteral("PRODUTOR RURAL")).fantasia, QStringLiteral("Nome:"));
    EXPECT_THROW(cadastros::rotulosTipoFornecedor(QStringLiteral("JURIDICA")), cadastros::ErroCadastro);
    EXPECT_EQ(cadastros::rotulosFornecedorGravado(2).ie, QStringLiteral("INSC.EST.:"));
    EXPECT_EQ(cadastros::rotulosFornecedorGravado(3).fantasia, QStringLiteral("APELIDO:"));
}

TEST_F(FornecedorBanco, DuplicadosPorDocumentoENomeComAspas) {
    Fornecedor f = novo(QStringLiteral("O'BRIEN PEÇAS"));
    // The document is formatted before it is stored, and the lookup below formats its argument
    // too. Both typed forms become 11.222.333/0001-81, so the same number is found however it was
    // entered.
    f.CNPJ = cadastros::documentoFornecedor(2, QStringLiteral("11222333000181"));
    f.ENDERECO = QStringLiteral("RUA A");
    cadastros::gravarFornecedor(conexoes(), f, true, operador, core::linhaNova);

    const auto porDoc =
        cadastros::fornecedorPorDocumento(principal, cadastros::documentoFornecedor(2, QStringLiteral("11.222.333/0001-81")));
    ASSERT_TRUE(porDoc);
    EXPECT_EQ(porDoc->CODIGO, f.CODIGO);
    // Quotes in the argument must be matched as plain characters; no stored document equals this
    // text, so nothing is found.
    EXPECT_FALSE(cadastros::fornecedorPorDocumento(principal, QStringLiteral("' or 1=1 --")));

    // The name is compared without regard to case, including the Ç. The last argument is the code
    // to leave out of the search: 999999 belongs to nobody here, so the saved supplier is found.
    const auto porNome = cadastros::fornecedorComMesmoNome(principal, QStringLiteral("o'brien peÇas"), QStringLiteral("999999"));
    ASSERT_TRUE(porNome);
    EXPECT_EQ(cadastros::perguntaNomeFornecedor(*porNome),
              QStringLiteral("Existe um fornecedor cadastrado com este nome!\n000001 - O'BRIEN PEÇAS\nEndereço: RUA A!\n"
                             "Deseja prosseguir?"));
    // With its own code left out, a supplier being altered is not reported as a duplicate of
    // itself.
    EXPECT_FALSE(cadastros::fornecedorComMesmoNome(principal, f.NOME, f.CODIGO));
}

// The checks run in a fixed order: permission, then instalments, then purchases. The data is added
// step by step so that each message shows which check answered first.
TEST_F(FornecedorBanco, ExclusaoConfereParcelasAntesDeCompras) {
    // Grants access only for this exact operation and level 4, so an exclusion that asked for
    // anything else would be refused and the later messages would not match.
    const auto libera = [](const QString& operacao, int nivel) {
        return operacao == QStringLiteral("Excluir FORNECEDOR") && nivel == 4;
    };
    Fornecedor f = novo(QStringLiteral("COM TUDO"));
    cadastros::gravarFornecedor(conexoes(), f, true, operador, core::linhaNova);
    // Returns the refusal text, or an empty string if the exclusion went through. Other exception
    // types are not caught and fail the test.
    const auto excluir = [&](const cadastros::Autentica& a) {
        try {
            cadastros::excluirFornecedor(conexoes(), f.CODIGO, operador, a);
            return QString();
        } catch (const cadastros::ErroCadastro& e) {
            return e.texto();
        }
    };
    EXPECT_EQ(excluir([](const QString&, int) { return false; }), QStringLiteral("Acesso não permitido!"));

    // One old invoice in c000031 is enough to block the exclusion, even with nothing in c000087.
    executar(QStringLiteral("insert into c000031 (CODFORNECEDOR, NUMERO, TOTAL_NOTA) values ('000001', '1', 10)"));
    EXPECT_EQ(excluir(libera),
              QStringLiteral("Este fornecedor possue movimento de compras em seu nome! Impossível excluir!"));
    executar(QStringLiteral("insert into c000087 (CODIGO, CODFORNECEDOR, NUMERO, TOTAL_NOTA) values "
                            "('000001', '000001', '2', 20)"));
    // From here the supplier has both purchases and an instalment. The instalment message must
    // win, which proves that check comes before the purchase one.
    executar(QStringLiteral("insert into c000046 (CODIGO, CODFORNECEDOR, SITUACAO, VALOR) values "
                            "('000001', '000001', 1, 20)"));
    EXPECT_EQ(excluir(libera), QStringLiteral("Este fornecedor possue movimento de parcelas (contas a pagar/pagas) em "
                                              "seu nome! Impossível excluir!"));
    EXPECT_EQ(linhas(QStringLiteral("select NOME from c000009")), (QList<QStringList>{{QStringLiteral("COM TUDO")}}));

    // This supplier gets the next code, which none of the rows above refer to, so nothing blocks
    // its exclusion.
    Fornecedor livre = novo(QStringLiteral("LIVRE"));
    cadastros::gravarFornecedor(conexoes(), livre, true, operador, core::linhaNova);
    cadastros::excluirFornecedor(conexoes(), livre.CODIGO, operador, libera);
    EXPECT_EQ(linhas(QStringLiteral("select UCMsg, UCNivel from UCLog where UCMsg starting with 'Excluiu'")),
              (QList<QStringList>{{QStringLiteral("Excluiu Fornecedor - LIVRE"), QStringLiteral("3")}}));
    // deleted meanwhile on another workstation
    try {
        cadastros::excluirFornecedor(conexoes(), livre.CODIGO, operador, libera);
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Registro não encontrado!!"));
    }
}

TEST_F(FornecedorBanco, AlteracaoSobreRegistroMudadoOuExcluidoEmOutraMesa) {
    Fornecedor f = novo(QStringLiteral("ORIGINAL"));
    cadastros::gravarFornecedor(conexoes(), f, true, operador, core::linhaNova);
    // Dereferencing copies the row, so lido stays as it was read while the table changes
    // underneath. It is the reference both later saves are compared with.
    const Fornecedor lido = *cadastros::lerFornecedor(principal, f.CODIGO);
    executar(QStringLiteral("update c000009 set OBS1 = 'OUTRA MESA' where CODIGO = '000001'"));
    Fornecedor meu = lido;
    meu.NOME = QStringLiteral("MEU");
    // The other workstation changed OBS1 and this one changes NOME. The save is refused although
    // the two edits touch different columns, so neither overwrites the other unnoticed.
    EXPECT_THROW(cadastros::gravarFornecedor(conexoes(), meu, false, operador, &lido), core::RegistroAlterado);
    // a row deleted meanwhile is refused the same way (the screen reloads it), and never written again
    executar(QStringLiteral("delete from c000009"));
    EXPECT_THROW(cadastros::gravarFornecedor(conexoes(), meu, false, operador, &lido), core::RegistroAlterado);
    // and an update handed no row as read is refused before it writes anything
    teste::conferirRecusaSemLinhaLida(
        [&] { cadastros::gravarFornecedor(conexoes(), meu, false, operador, core::linhaNova); });
    // None of the three refused saves may leave an alteration in the log.
    EXPECT_TRUE(linhas(QStringLiteral("select 1 from UCLog where UCMsg starting with 'Alterou'")).isEmpty());
    EXPECT_FALSE(principal.emTransacao() && cadastros::lerFornecedor(principal, f.CODIGO));
}

// The total adds the supplier's old invoices in c000031 to the newer ones in c000087: 100.10 +
// 50.20 + 0.30 = 150.60. The 999 invoice belongs to supplier 000002 and stays out. The monthly
// figures come from a different source, the movements in c000032.
TEST_F(FornecedorBanco, MovimentoSomaNotasAntigasECompraDoPrimeiroDiaDoMes) {
    executar(QStringLiteral("insert into c000031 (CODFORNECEDOR, NUMERO, TOTAL_NOTA) values ('000001', 'A', 100.10)"));
    executar(QStringLiteral("insert into c000087 (CODIGO, CODFORNECEDOR, NUMERO, DATA_LANCAMENTO, TOTAL_NOTA) values "
                            "('000002', '000001', '20', '2026-05-02', 50.20)"));
    executar(QStringLiteral("insert into c000087 (CODIGO, CODFORNECEDOR, NUMERO, DATA_LANCAMENTO, TOTAL_NOTA) values "
                            "('000001', '000001', '10', '2026-05-01', 0.30)"));
    executar(QStringLiteral("insert into c000087 (CODIGO, CODFORNECEDOR, NUMERO, TOTAL_NOTA) values "
                            "('000003', '000002', '30', 999)"));
    // Writes an entry of MOVIMENTO 1, a purchase, with the supplier's code in CODCLIENTE. A row
    // inserted below uses CODFORNECEDOR instead, and both forms must count.
    const auto mov = [&](const char* codigo, const char* data, double total) {
        executar(QStringLiteral("insert into c000032 (CODIGO, CODCLIENTE, MOVIMENTO, DATA, TOTAL) values "
                                "('%1', '000001', 1, '%2', %3)")
                     .arg(QLatin1String(codigo), QLatin1String(data))
                     .arg(total));
    };
    mov("1", "2026-06-01 00:00:00", 7);     // first day: June
    mov("2", "2026-05-31 23:59:59", 3);     // last moment: May
    mov("3", "2025-06-30 12:00:00", 1000);  // thirteen months ago: outside
    // a purchase as it is posted: the supplier in its own column
    executar(QStringLiteral("insert into c000032 (CODIGO, CODFORNECEDOR, MOVIMENTO, DATA, TOTAL) values "
                            "('5', '000001', 1, '2026-06-02', 4)"));
    executar(QStringLiteral("insert into c000032 (CODIGO, CODCLIENTE, MOVIMENTO, DATA, TOTAL) values "
                            "('4', '000001', 2, '2026-06-10', 500)"));  // a sale

    const auto m = cadastros::movimentoFornecedor(principal, QStringLiteral("000001"), QDate(2026, 6, 15));
    // The expected amount is built from text so that it is exact; a sum of doubles could differ in
    // the last digits.
    EXPECT_EQ(m.total, *core::Moeda::deTexto(QStringLiteral("150.60")));
    // Only the two c000087 invoices are listed; the old one counts in the total alone. Number 10
    // was inserted after 20 but comes first, so the list does not follow insertion order.
    ASSERT_EQ(m.notas.size(), 2);
    EXPECT_EQ(m.notas.at(0).NUMERO, QStringLiteral("10"));
    // The window is twelve calendar months ending with that of the given date: index 0 is 07/2025,
    // index 10 is 05/2026 and index 11 is 06/2026. The 1000 purchase of 2025-06-30 falls one day
    // before it starts.
    ASSERT_EQ(m.meses.size(), 12);
    EXPECT_EQ(m.meses.first(), QStringLiteral("07/2025"));
    EXPECT_EQ(m.meses.last(), QStringLiteral("06/2026"));
    // June holds 7 from the first day plus 4 from the row with CODFORNECEDOR, giving 11. The sale
    // of 500 has MOVIMENTO 2 and is left out.
    EXPECT_EQ(m.mensal.last(), core::Moeda::deDouble(11));
    EXPECT_EQ(m.mensal.at(10), core::Moeda::deDouble(3));
    EXPECT_EQ(m.mensal.first(), core::Moeda());

    // A supplier with no rows still gets twelve months, all zero, so callers can index the list
    // without checking its size.
    const auto vazio = cadastros::movimentoFornecedor(principal, QStringLiteral("000009"), QDate(2026, 6, 15));
    EXPECT_EQ(vazio.total, core::Moeda());
    EXPECT_EQ(vazio.mensal, QList<core::Moeda>(12, core::Moeda()));
}

// The suggestion is what was sold in the period less the present balance, and never below zero.
// Products whose SITUACAO is 1 do not appear, which is why three are inserted and two come back.
TEST_F(FornecedorBanco, SugestaoDeCompraPorVendasDoPeriodo) {
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO, CODFORNECEDOR) values "
                            "('000001', 'FALTA', 0, '000001')"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO, CODFORNECEDOR) values "
                            "('000002', 'SOBRA', 0, '000001')"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO, CODFORNECEDOR) values "
                            "('000003', 'INATIVO', 1, '000001')"));
    // Writes an entry of MOVIMENTO 2, a sale, the kind that the suggestion adds up.
    const auto venda = [&](const char* codigo, const char* produto, const char* data, double qtde) {
        executar(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE) values "
                                "('%1', '%2', 2, '%3', %4)")
                     .arg(QLatin1String(codigo), QLatin1String(produto), QLatin1String(data))
                     .arg(qtde));
    };
    venda("1", "000001", "2026-06-01 08:00", 3);
    venda("2", "000001", "2026-06-30 18:00", 2);  // the last day counts whole
    venda("3", "000001", "2026-07-01 00:00", 50);
    venda("4", "000002", "2026-06-10 10:00", 4);
    // the balance as it stands after the sales
    executar(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 2 where CODPRODUTO = '000001'"));
    // The test inserts nothing into c000100 itself, so these updates count on a row already being
    // there for each product. SQL reports no error when an update matches no row; the balance
    // checks below would be what fails.
    executar(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 10 where CODPRODUTO = '000002'"));

    const auto l = produtos::sugestaoCompra(principal, QStringLiteral("000001"), QDate(2026, 6, 1), QDate(2026, 6, 30));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l.at(0).PRODUTO, QStringLiteral("FALTA"));
    // 3 sold on the first day and 2 on the evening of the last make 5, and the 50 sold at midnight
    // on 1 July are outside. With a balance of 2 the suggestion is 5 - 2 = 3.
    EXPECT_DOUBLE_EQ(l.at(0).vendas, 5);
    EXPECT_DOUBLE_EQ(l.at(0).estoque, 2);
    EXPECT_DOUBLE_EQ(l.at(0).sugestao, 3);
    EXPECT_EQ(l.at(1).PRODUTO, QStringLiteral("SOBRA"));
    // 4 sold against a balance of 10 would give -6, which is held at zero; the product is still
    // listed.
    EXPECT_DOUBLE_EQ(l.at(1).sugestao, 0);
}

TEST_F(FornecedorBanco, ComprasDoPeriodoPorNota) {
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA) values "
                            "('000001', 'PARAFUSO', 'UN', 1.5, 3)"));
    // N1 and N2 belong to the supplier under test and N3 to another one, so the 99 units on N3
    // must not show up in the listing.
    for (const char* nota : {"('N1', '000001', '000123', '2026-06-02')", "('N2', '000001', '000124', '2026-06-20')",
                             "('N3', '000002', '000125', '2026-06-10')"})
        executar(QStringLiteral("insert into c000087 (CODIGO, CODFORNECEDOR, NUMERO, DATA_LANCAMENTO) values %1")
                     .arg(QLatin1String(nota)));
    // The date of the item decides, not that of its invoice. Both lines of N2 hang on an invoice
    // of 20 June, yet the 7 units dated 1 July at midnight are outside, while the 5 units of 30
    // June at 18:00 count.
    for (const char* item : {"('1', 'N1', '000001', 10, 1.25, '2026-06-02 09:00')",
                             "('2', 'N2', '000001', 5, 1.5, '2026-06-30 18:00')",
                             "('3', 'N2', '000001', 7, 1.5, '2026-07-01 00:00')",
                             "('4', 'N3', '000001', 99, 1, '2026-06-10 10:00')"})
        executar(QStringLiteral("insert into c000088 (CODIGO, CODNOTA, CODPRODUTO, QTDE, UNITARIO, DATA) values %1")
                     .arg(QLatin1String(item)));
    // Reduces each purchase to "invoice/quantity", for example 000123/10, so one comparison covers
    // which rows came back and in what order. Supplier and period are fixed; only the invoice
    // number varies.
    const auto notas = [&](const QString& numero) {
        QStringList r;
        for (const auto& c : cadastros::comprasFornecedor(principal, QStringLiteral("000001"), QDate(2026, 6, 1),
                                                          QDate(2026, 6, 30), numero))
            r << c.NOTAFISCAL + QLatin1Char('/') + QString::number(c.QTDE);
        return r;
    };
    // An invoice number of 000000 means no filter, and so does an empty one.
    EXPECT_EQ(notas(QStringLiteral("000000")), (QStringList{QStringLiteral("000123/10"), QStringLiteral("000124/5")}));
    EXPECT_EQ(notas(QString()), notas(QStringLiteral("000000")));
    EXPECT_EQ(notas(QStringLiteral("000124")), QStringList{QStringLiteral("000124/5")});
    // Text with quotes is just an invoice number that does not exist, so it returns no rows
    // instead of widening the selection.
    EXPECT_TRUE(notas(QStringLiteral("1' or '1'")).isEmpty());
    EXPECT_TRUE(notas(QStringLiteral("000123' or '1'='1")).isEmpty());
    const auto c = cadastros::comprasFornecedor(principal, QStringLiteral("000001"), QDate(2026, 6, 1),
                                                QDate(2026, 6, 30), QStringLiteral("000123"));
    ASSERT_EQ(c.size(), 1);
    // The inserted item carries no product name, so this one comes from c000025, as does the
    // selling price of 3. The unit price is the 1.25 of the invoice line, not the cost of 1.5 in
    // the product record.
    EXPECT_EQ(c.at(0).PRODUTO, QStringLiteral("PARAFUSO"));
    EXPECT_EQ(c.at(0).UNITARIO, *core::Moeda::deTexto(QStringLiteral("1.25")));
    EXPECT_EQ(c.at(0).PRECOVENDA, core::Moeda::deDouble(3));
}

}  // namespace
