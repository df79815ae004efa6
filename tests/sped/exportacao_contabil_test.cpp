/*
 * Checks an accounting export from seeded SQL rows to finished files. A builder turns one period
 * into fixed-width lines, and each line is cut back into named fields that are compared with
 * literal text. The same log object gathers the inconsistencies and the coloured screen messages
 * while the lines are built; it belongs to the fixture and keeps its entries between builder
 * calls, so a later expectation in a test can include earlier findings. The last three tests run
 * the whole export and look at the files on disk, the report handed to a callback and the recorded
 * dialogs.
 */
#include "sped/exportacao_contabil.h"
#include "sped_conferencia.h"

#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace sped {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Inconsistencia. A failed comparison of two lists then shows the entries as
// TABELA|CODIGO|NOME|LOG text instead of raw bytes.
void PrintTo(const Inconsistencia& i, std::ostream* os) {
    *os << (i.tabela + u'|' + i.codigo + u'|' + i.nome + u'|' + i.log).toStdString();
}
}  // namespace sped

namespace {

using sped::CorLog;
using sped::Inconsistencia;
using teste::ArquivoContabil;

// One message as the log callback received it. The colour is kept beside the text because the
// tests tell a red finding from the green heading and the blue final line.
struct Linha {
    QString texto;
    CorLog cor;
};

// What an eight-position date field holds when the date is refused or absent.
const QString kBrancos8(8, u' ');

// Each test gets a new instance, so the database, the log and the screen lines start afresh. Tests
// seed with exec, call a builder or executar, and then read tela, log and roteiro.
class Exportacao : public ::testing::Test {
protected:
    // Declared before the connection on purpose of lifetime: members are destroyed in reverse
    // order, so the connection goes away before the database it was opened on.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    teste::RoteiroInstalado roteiro;
    std::vector<Linha> tela;
    // The callback writes into tela through this, which is why tela is declared first and outlives
    // the log.
    sped::LogExportacao log{[this](const QString& t, CorLog c) { tela.push_back({t, c}); }};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        // The export can clear the screen through this hook. Here it empties tela, which lets the
        // run test see that one line is left at the end.
        log.limparTela = [this] { tela.clear(); };
    }

    // A database error becomes a non-fatal failure carrying the error detail, so the test goes on
    // and the later mismatches are reported as well.
    void exec(const QString& sql) {
        try {
            db::Consulta(conexao, sql).executar();
        } catch (const db::Erro& e) {
            ADD_FAILURE() << e.detalhe().toStdString();
        }
    }
    // Firebird takes one row per insert: "values (a), (b)" runs as two statements.
    void exec(const char* sql) {
        // A string literal selects this overload, while the QString built here selects the other
        // one, so the calls below do not recurse.
        const QString t = QString::fromUtf8(sql);
        const qsizetype v = t.indexOf(QStringLiteral(" values ("));
        if (v < 0) {
            exec(t);
            return;
        }
        // The marker is nine characters long. Taking v + 8 keeps the text up to the blank before
        // the parenthesis, and the slice below drops that parenthesis and the last character of
        // the statement. With "... values (1), (2)" the pieces are "1" and "2", each wrapped
        // again. The statement must therefore end in its closing parenthesis, and no quoted value
        // may contain "), (" because the split does not know about quotes.
        const QString cabeca = t.left(v + 8);
        for (const QString& linha : t.mid(v + 9, t.size() - v - 10).split(QStringLiteral("), (")))
            exec(cabeca + QLatin1Char('(') + linha + QLatin1Char(')'));
    }

    // Cuts each line into its named fields, keeping the order of the lines so that r[0] is the
    // first record written. A line the reader objects to fails with its full text but still takes
    // its place in the result, so the indexes stay aligned.
    std::vector<teste::RegistroContabil> ler(ArquivoContabil a, const QStringList& linhas) {
        std::vector<teste::RegistroContabil> r;
        for (const QString& l : linhas) {
            r.push_back(teste::lerRegistroContabil(a, l));
            EXPECT_EQ(r.back().erro, QString()) << l.toStdString();
        }
        return r;
    }
    // Looks for an exact text in red anywhere on the screen. Position and repetition are not
    // checked here; the order of findings is pinned through the inconsistency list instead.
    bool naTela(const QString& texto) const {
        return std::any_of(tela.begin(), tela.end(),
                           [&](const Linha& l) { return l.texto == texto && l.cor == CorLog::Vermelho; });
    }

    // A month of February 2024 with a client and a supplier whose records carry inconsistencies.
    void fixtureTerceiros() {
        // This client yields exactly four inconsistencies: the birth date is the zero date
        // 30/12/1899, and there is no home page, state registration or municipal registration. The
        // run test relies on that total of four, so a change to this row changes the expected
        // report.
        exec("insert into c000007 (CODIGO, NOME, APELIDO, TIPO, CPF, ENDERECO, CEP, BAIRRO, CIDADE, UF, NASCIMENTO, "
             "TELEFONE1, EMAIL, RG, RG_ORGAO, RG_ESTADO, RG_EMISSAO, SEXO, CNAE, IBGE, COD_MUNICIPIO_IBGE, DATA_CADASTRO) "
             "values ('000001', 'JOÃO DA CONCEIÇÃO', null, 1, '123.456.789-09', 'RUA A', '01310100', 'CENTRO', "
             "'SAO PAULO', 'SP', '30/12/1899', '(11)3333-4444', 'a@b.c', '12.345.678-9', 'SSP', 'SP', '2010-05-04', "
             "'F', '4711302', '35503', '3550308', '2024-02-01 00:00')");
    }
    // Runs the whole export over February 2024 and leaves the outcome in fim. The report callback
    // copies each document into relatorios; with a null pointer the report is dropped, which suits
    // the calls that look at files alone.
    void executar(const QString& prefixo, std::vector<platform::Documento>* relatorios = nullptr) {
        sped::OpcoesExportacao o;
        o.dataInicial = QStringLiteral("01/02/2024");
        o.dataFinal = QStringLiteral("29/02/2024");
        o.prefixo = prefixo;
        fim = sped::exportarContabil(conexao, o, log, [&](const platform::Documento& d) {
            if (relatorios)
                relatorios->push_back(d);
        });
    }
    // Starts as Recusada, so a test that expects Concluida or Falhou cannot pass on the initial
    // value.
    sped::FimExportacao fim = sped::FimExportacao::Recusada;
    // Ends in a slash because prefixes and file names are simply appended to it.
    QString pasta() const { return banco.pasta() + QLatin1Char('/'); }
    // A file that cannot be opened gives the marker "<no file>", so that a comparison with an
    // empty QByteArray succeeds for an existing empty file and fails for an absent one.
    QByteArray bytes(const QString& caminho) const {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
};

// Listed in the order the export writes them. The write-failure test depends on that order: it
// blocks index 2 and expects 0 and 1 to be new, 3 and 4 to be old.
const QStringList kArquivos{QStringLiteral("EXP_Terceiros.TXT"), QStringLiteral("EXP_NotaEntrada.TXT"),
                            QStringLiteral("EXP_NotaSaida.TXT"), QStringLiteral("EXP_Faturas.TXT"),
                            QStringLiteral("EXP_ReducaoZ.TXT")};

// The screen opens on the whole month before today's.
TEST(ExportacaoPeriodo, MesAnterior) {
    // The cases cover a leap February ending on the 29th, a start from 31 March where February
    // 2023 has no such day, and January, which has to step back into the previous year.
    const struct {
        QDate hoje, primeiro, ultimo;
    } casos[] = {{QDate(2024, 3, 15), QDate(2024, 2, 1), QDate(2024, 2, 29)},
                 {QDate(2023, 3, 31), QDate(2023, 2, 1), QDate(2023, 2, 28)},
                 {QDate(2024, 1, 10), QDate(2023, 12, 1), QDate(2023, 12, 31)}};
    for (const auto& c : casos) {
        const auto [p, u] = sped::mesAnterior(c.hoje);
        EXPECT_EQ(p, c.primeiro) << c.hoje.toString().toStdString();
        EXPECT_EQ(u, c.ultimo) << c.hoje.toString().toStdString();
    }
}

// Clients then suppliers of the period, each field where the import layout
// reads it, and every inconsistency with its exact texts, in field order.
TEST_F(Exportacao, TerceirosPelasPosicoesEInconsistencias) {
    fixtureTerceiros();
    // A TIPO 2 client with a nickname of blanks and several empty fields. Its RG column holds
    // "isento", which the export reads as the state registration for this type.
    exec("insert into c000007 (CODIGO, NOME, APELIDO, TIPO, CPF, ENDERECO, CEP, BAIRRO, CIDADE, UF, NASCIMENTO, EMAIL, "
         "RG, SEXO, DATA_CADASTRO) values ('000002', 'MERCADO BOM', '  ', 2, '11.222.333/0001-81', 'AV B', '', '', '', "
         "'MG', null, 'm@b.c', 'isento', 'M', '2024-02-15 12:00')");
    // Registered at 23:59 on the last day, so it belongs to the period only if the final date
    // covers that whole day.
    exec("insert into c000007 (CODIGO, NOME, APELIDO, TIPO, CPF, ENDERECO, CEP, BAIRRO, CIDADE, UF, NASCIMENTO, EMAIL, "
         "RG, IBGE, DATA_CADASTRO) values ('000003', 'ZACARIAS LTDA', 'ZAC', 2, '11.222.333/0001-81', 'AV C', "
         "'30110-000', 'SAVASSI', 'BH', 'MG', '', 'z@b.c', '123.456.789.110', '31062', '2024-02-29 23:59')");
    // Both rows miss the period by a hair: one falls in the last minute of January, the other at
    // midnight opening 1 March. Neither may appear among the records.
    for (const char* fora : {"'000004', '2024-01-31 23:59'", "'000005', '2024-03-01 00:00'"})
        exec(QStringLiteral("insert into c000007 (CODIGO, DATA_CADASTRO) values (%1)").arg(QString::fromLatin1(fora)));
    // The code 000002 is also in use by a client; the two tables are numbered separately, and the
    // inconsistencies tell them apart by table name.
    exec("insert into c000009 (CODIGO, NOME, FANTASIA, TIPO, CNPJ, ENDERECO, CEP, BAIRRO, CIDADE, UF, DATA, TELEFONE1, "
         "FAX, EMAIL, HOMEPAGE, IE, IBGE, COD_MUNICIPIO_IBGE) values ('000002', 'DISTRIBUIDORA', 'DIST', 2, "
         "'11.222.333/0001-81', 'RUA D', '01310-100', 'BELA VISTA', 'SAO PAULO', 'SP', '2024-02-10', '(11)3333-4444', "
         "'(11)5555-6666', 'd@d.com', 'www.d.com', '', '35503', '3550308')");
    exec("insert into c000009 (CODIGO, NOME, DATA) values ('000003', 'FORA DO PERIODO', '2024-03-01')");

    // Three clients and one supplier fall in the period, so indexes 0 to 2 are clients and index 3
    // is the supplier.
    const QStringList linhas = sped::registrosTerceiros(conexao, QDate(2024, 2, 1), QDate(2024, 2, 29), log);
    const auto r = ler(ArquivoContabil::Terceiros, linhas);
    ASSERT_EQ(r.size(), 4u);
    const QString ce(1, QChar(0x20AC));  // "Ç" as the printers' byte 0x80, a Windows-1252 character

    // Accents are removed, except that Ç takes the special character. The width is 14 + 1 + 45 =
    // 60 positions; the nickname, null in the table, repeats the name in 20.
    EXPECT_EQ(r[0]["NOME"], QStringLiteral("JOAO DA CONCEI") + ce + QStringLiteral("AO").leftJustified(45));
    EXPECT_EQ(r[0]["APELIDO"], QStringLiteral("JOAO DA CONCEI") + ce + QStringLiteral("AO   "));
    EXPECT_EQ(r[0]["PESSOA"], QStringLiteral("1"));
    // The mask is removed and the 11 digits are followed by three blanks to fill 14 positions. The
    // postal code goes the other way: stored as 01310100, it gains its hyphen.
    EXPECT_EQ(r[0]["DOCUMENTO"], QStringLiteral("12345678909   "));
    EXPECT_EQ(r[0]["CEP"], QStringLiteral("01310-100"));
    EXPECT_EQ(r[0]["DATA"], kBrancos8);
    // The single column "(11)3333-4444" is divided into an area code of five positions and a
    // number of ten.
    EXPECT_EQ(r[0]["DDD"], QStringLiteral("(11) "));
    EXPECT_EQ(r[0]["TELEFONE"], QStringLiteral("3333-4444 "));
    EXPECT_EQ(r[0]["IE"], QString(20, u' '));
    EXPECT_EQ(r[0]["RG"], QStringLiteral("12.345.678-9      "));
    EXPECT_EQ(r[0]["RGORGAO"] + r[0]["RGESTADO"] + r[0]["RGEMISSAO"], QStringLiteral("SSP  SP20100504"));
    // 'F' is written as 1 and 'M', in the next record, as 0.
    EXPECT_EQ(r[0]["SEXO"], QStringLiteral("1"));
    EXPECT_EQ(r[0]["CNAE"], QStringLiteral("4711302   "));
    EXPECT_EQ(r[0]["HOMEPAGE"], QString(60, u' '));

    // A nickname made of blanks counts as missing and is replaced by the name, just like the null
    // one above.
    EXPECT_EQ(r[1]["APELIDO"], QStringLiteral("MERCADO BOM         "));
    EXPECT_EQ(r[1]["PESSOA"], QStringLiteral("0"));
    EXPECT_EQ(r[1]["DOCUMENTO"], QStringLiteral("11222333000181"));
    // For TIPO 2 the RG column feeds the IE field, in capitals, and the identity fields stay
    // blank: 18 + 5 + 2 + 8 = 33 positions, followed by the sex. A registration with digits loses
    // its dots, as record 2 shows.
    EXPECT_EQ(r[1]["IE"], QStringLiteral("ISENTO              "));
    EXPECT_EQ(r[1]["CEP"] + r[1]["DATA"], QString(17, u' '));
    EXPECT_EQ(r[1]["RG"] + r[1]["RGORGAO"] + r[1]["RGESTADO"] + r[1]["RGEMISSAO"] + r[1]["SEXO"],
              QString(33, u' ') + QStringLiteral("0"));
    EXPECT_EQ(r[2]["IE"], QStringLiteral("123456789110        "));
    EXPECT_EQ(r[2]["APELIDO"], QStringLiteral("ZAC                 "));
    EXPECT_EQ(r[2]["CEP"], QStringLiteral("30110-000"));

    EXPECT_EQ(r[3]["NOME"].trimmed(), QStringLiteral("DISTRIBUIDORA"));
    EXPECT_EQ(r[3]["APELIDO"], QStringLiteral("DIST                "));
    EXPECT_EQ(r[3]["DATA"], QStringLiteral("20240210"));
    EXPECT_EQ(r[3]["DDDFAX"] + r[3]["FAX"], QStringLiteral("(11) 5555-6666 "));
    EXPECT_EQ(r[3]["HOMEPAGE"].trimmed(), QStringLiteral("www.d.com"));
    // A supplier has none of these personal fields, so all 44 positions are blank, including the
    // sex, which is 0 or 1 for the two clients checked above.
    EXPECT_EQ(r[3]["CNAE"] + r[3]["RG"] + r[3]["RGORGAO"] + r[3]["RGESTADO"] + r[3]["RGEMISSAO"] + r[3]["SEXO"],
              QString(44, u' '));
    EXPECT_EQ(r[3]["MUNICIPIOIBGE"], QStringLiteral("3550308   "));

    // Builds an expected client entry. The name keeps its accents here, since the findings carry
    // the stored name and not the converted text of the line.
    const auto c = [](const char* codigo, const char* nome, const char* texto) {
        return Inconsistencia{QStringLiteral("CLIENTES"), QString::fromUtf8(codigo), QString::fromUtf8(nome),
                              QString::fromUtf8(texto)};
    };
    const auto f = [](const char* texto) {
        return Inconsistencia{QStringLiteral("FORNECEDOR"), QStringLiteral("000002"), QStringLiteral("DISTRIBUIDORA"),
                              QString::fromUtf8(texto)};
    };
    // The whole list is compared, so order and absence count as much as presence. The two TIPO 2
    // clients have no birth date and get no entry for it, and "isento" satisfies the state
    // registration of 000002.
    const std::vector<Inconsistencia> esperadas{
        c("000001", "JOÃO DA CONCEIÇÃO", "DATA DE NASCIMENTO Inválida"),
        c("000001", "JOÃO DA CONCEIÇÃO", "HOME-PAGE Inválido"),
        c("000001", "JOÃO DA CONCEIÇÃO", "INSC.ESTADUAL Inválido"),
        c("000001", "JOÃO DA CONCEIÇÃO", "INSC. MUNICIPAL Inválido"),
        c("000002", "MERCADO BOM", "CEP Inválido"),
        c("000002", "MERCADO BOM", "BAIRROInválido"),
        c("000002", "MERCADO BOM", "MUNICÍPIO Inválido"),
        c("000002", "MERCADO BOM", "HOME-PAGE Inválido"),
        c("000002", "MERCADO BOM", "INSC. MUNICIPAL Inválido"),
        c("000002", "MERCADO BOM", "CÓDIGO DO IBGE Inválido"),
        c("000003", "ZACARIAS LTDA", "HOME-PAGE Inválido"),
        c("000003", "ZACARIAS LTDA", "INSC. MUNICIPAL Inválido"),
        f("TIPO LOGRADOURO Inválido"),
        f("INSC. ESTADUAL Inválida"),
        f("INSC. MUNICIPAL Inválido")};
    EXPECT_EQ(log.inconsistencias(), esperadas);
    // The screen wording is not the wording of the list: the list has "BAIRROInválido",
    // "MUNICÍPIO" and "INSC.ESTADUAL" where the screen has "BAIRRO Inválido", "MUNICIPIO" and
    // "INSC. ESTADUAL". Both forms are pinned, so neither can be derived from the other.
    EXPECT_TRUE(naTela(QStringLiteral(" => 000001-JOÃO DA CONCEIÇÃO - DATA DE NASCIMENTO Inválida")));
    EXPECT_TRUE(naTela(QStringLiteral(" => 000002-MERCADO BOM - MUNICIPIO Inválido")));
    EXPECT_TRUE(naTela(QStringLiteral(" => 000002-MERCADO BOM - BAIRRO Inválido")));
    EXPECT_TRUE(naTela(QStringLiteral(" => 000001-JOÃO DA CONCEIÇÃO - INSC. ESTADUAL Inválido")));
    // The heading has to reach the screen before any finding of the clients does.
    EXPECT_EQ(tela.front().texto, QStringLiteral("Exportando Cadastro de Clientes..."));
    EXPECT_EQ(tela.front().cor, CorLog::Verde);
}

// The start of activities and the identity date count NULL as the zero
// date; a birth date that reads as no date is refused like the zero date.
TEST_F(Exportacao, DatasDeCadastro) {
    exec("insert into c000009 (CODIGO, NOME, FANTASIA, DATA) values ('000001', 'SEM DATA', 'S', '1899-12-30')");
    // The three birth dates are an impossible day, an empty mask and a valid date. The identity
    // dates are null, null and the zero date, which must all end alike.
    exec("insert into c000007 (CODIGO, NOME, TIPO, NASCIMENTO, RG_EMISSAO, DATA_CADASTRO) values "
         "('000001', 'A', 1, '31/02/1980', null, '1899-12-30'), ('000002', 'B', 1, ' / /', null, '1899-12-30'), "
         "('000003', 'C', 1, '05/11/1980', '1899-12-30', '1899-12-30')");
    // The period is the zero date on both ends, which is how rows dated 1899-12-30 come to be
    // selected.
    const QStringList linhas = sped::registrosTerceiros(conexao, QDate(1899, 12, 30), QDate(1899, 12, 30), log);
    const auto r = ler(ArquivoContabil::Terceiros, linhas);
    ASSERT_EQ(r.size(), 4u);
    for (const auto& reg : r)
        EXPECT_EQ(reg["RGEMISSAO"], kBrancos8);
    // Index 3 is the supplier, whose date is the start of activities. With the two refused birth
    // dates that makes 3 x 8 = 24 blanks.
    EXPECT_EQ(r[0]["DATA"] + r[1]["DATA"] + r[3]["DATA"], QString(24, u' '));
    EXPECT_EQ(r[2]["DATA"], QStringLiteral("19801105"));
    // These sparse rows also lack addresses and registrations, so the list is reduced to the
    // entries that mention a date or the start of activities. The supplier's entry comes last
    // because clients are processed first.
    QStringList textos;
    for (const auto& i : log.inconsistencias())
        if (i.log.contains(QStringLiteral("DATA")) || i.log.contains(QStringLiteral("INICIO")))
            textos << i.codigo + u' ' + i.log;
    EXPECT_EQ(textos, QStringList({"000001 DATA DE NASCIMENTO Inválida", "000001 RG / DATA DE EMISSÃO - Inválida",
                                   "000002 DATA DE NASCIMENTO Inválida", "000002 RG / DATA DE EMISSÃO - Inválida",
                                   "000003 RG / DATA DE EMISSÃO - Inválida", "000001 INICIO DAS ATIVIDADES Inválida"}));
}

// Purchase and output invoices of the period with their supplier or client,
// in entry-date and number order; bad dates and numbers that would change
// are written blank or zero and reported.
TEST_F(Exportacao, NotasDeEntradaESaida) {
    exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF, COD_MUNICIPIO_IBGE) values ('000010', 'FORN', "
         "'11.222.333/0001-81', '110.042.490.114', 'SP', '3550308')");
    // Invoice 2 gathers the bad values: seven digits in the number, the zero issue date, a
    // negative tax and a total too wide for its field. Invoice 3 names a supplier that does not
    // exist and invoice 4 was entered in April, so two records remain.
    exec("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, ESPECIE, SERIE, CFOP, DATA_EMISSAO, DATA_LANCAMENTO, "
         "TOTAL_PRODUTOS, BASE_ICMS, VALOR_ICMS, IPI, TOTAL_NOTA, FRETE, SEGURO, OUTRAS, INTEGRACAO) values "
         "('1', '1234', '000010', 'NF', '1', '1102', '2021-02-28', '2021-03-05 10:00', 100.5, 100, 18, 5, 123.45, 1, "
         "2, 3, 1), "
         "('2', '1234567', '000010', 'NF', '1', '1102', '1899-12-30', '2021-03-02', 0, 0, -5, 0, 1000000000000, 0, 0, "
         "0, null), "
         "('3', '9', '999999', 'NF', '1', '1102', '2021-03-01', '2021-03-03', 0, 0, 0, 0, 0, 0, 0, 0, 0), "
         "('4', '8', '000010', 'NF', '1', '1102', '2021-03-01', '2021-04-01', 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    exec("insert into c000007 (CODIGO, NOME, CPF, UF, COD_MUNICIPIO_IBGE) values ('000020', 'CLIENTE', "
         "'123.456.789-09', 'MG', '3106200')");
    // Row 3 has no matching client and row 4 is dated in April, which leaves three. Row 5, at
    // 23:00 on 31 March, shows that the last day counts to its end.
    exec("insert into c000061 (CODIGO, NUMERO, SERIE_NF, CODCLIENTE, CFOP, DATA, DATA_SAIDA, ALIQUOTA_ICMS, OPERACAO, "
         "SITUACAO_A, INTEGRACAO, TOTAL_NOTA) values "
         "('1', '000010', '1', '000020', '5102', '2021-03-10', null, 17, 'V', 'C', 1, 50), "
         "('2', '000005', '1', '000020', '5102', '2021-03-20', '1899-12-30', 7, null, 'N', null, 0), "
         "('3', '000001', '1', '999999', '5102', '2021-03-20', null, 0, 'V', 'N', 0, 0), "
         "('4', '000002', '1', '000020', '5102', '2021-04-01', null, 0, 'V', 'N', 0, 0), "
         "('5', '000007', '1', '000020', '5102', '2021-03-31 23:00', '2021-03-11', 0, 'D', 'N', 0, 0)");

    const auto e = ler(ArquivoContabil::NotaEntrada,
                       sped::registrosNotasEntrada(conexao, QDate(2021, 3, 1), QDate(2021, 3, 31), log));
    ASSERT_EQ(e.size(), 2u);
    // Invoice 2 comes first because it was entered on 2 March, before invoice 1 on 5 March. Its
    // number 1234567 keeps the first six digits.
    EXPECT_EQ(e[0]["NUMERO"], QStringLiteral("123456"));
    // Invoice dates have six positions, day first: 2 March 2021 is 020321. The refused issue date
    // leaves six blanks.
    EXPECT_EQ(e[0]["EMISSAO"] + e[0]["LANCAMENTO"], QStringLiteral("      020321"));
    EXPECT_EQ(e[0]["INTEGRACAO"], QStringLiteral("00"));
    // With its decimals the total needs 16 positions where the field has 14, so it is written as
    // zero. A negative amount does fit and just loses its sign: -5 becomes 5.00.
    EXPECT_EQ(e[0]["TOTAL_NOTA"], QStringLiteral("00000000000.00"));
    EXPECT_EQ(e[0]["VALOR_ICMS"], QStringLiteral("00000000005.00"));
    EXPECT_EQ(e[1]["LANCAMENTO"] + e[1]["EMISSAO"] + e[1]["NUMERO"], QStringLiteral("050321280221001234"));
    EXPECT_EQ(e[1]["INTEGRACAO"], QStringLiteral("01"));
    EXPECT_EQ(e[1]["CNPJ"], QStringLiteral("11222333000181"));
    // Unlike the client records, the invoice keeps the dots of the state registration.
    EXPECT_EQ(e[1]["IE"] + e[1]["UF"], QStringLiteral("110.042.490.114   SP"));
    EXPECT_EQ(e[1]["TOTAL_PRODUTOS"] + e[1]["TOTAL_NOTA"], QStringLiteral("00000000100.5000000000123.45"));
    EXPECT_EQ(e[1]["BASE_ICMS"], e[1]["BASE_ICMS2"]);
    EXPECT_EQ(e[1]["FRETE"] + e[1]["SEGURO"] + e[1]["OUTRAS"], QStringLiteral("00000000001.0000000000002.0000000000003.00"));
    EXPECT_EQ(e[1]["CFOP"] + e[1]["MUNICIPIOIBGE"], QStringLiteral("11023550308   "));
    EXPECT_EQ(e[1]["ESPECIE"] + e[1]["SERIE"], QStringLiteral("NF 1  "));

    const auto s = ler(ArquivoContabil::NotaSaida,
                       sped::registrosNotasSaida(conexao, QDate(2021, 3, 1), QDate(2021, 3, 31), log));
    ASSERT_EQ(s.size(), 3u);
    QStringList numeros;
    for (const auto& r : s)
        numeros << r["NUMERO"] + r["NUMERO2"];
    // The order is by number, not by date: invoice 000010 is the earliest by date and still comes
    // last.
    EXPECT_EQ(numeros, QStringList({"000005000005", "000007000007", "000010000010"}));
    // An operation of null is written as 1, the same as the 'D' of the next record, while 'V'
    // gives 0.
    EXPECT_EQ(s[0]["SAIDA"] + s[0]["ALIQUOTA"] + s[0]["OPERACAO"] + s[0]["CANCELADA"] + s[0]["INTEGRACAO"],
              QStringLiteral("      07.00100000"));
    EXPECT_EQ(s[1]["SAIDA"] + s[1]["OPERACAO"], QStringLiteral("1103211"));
    EXPECT_EQ(s[2]["SAIDA"] + s[2]["ALIQUOTA"] + s[2]["OPERACAO"] + s[2]["CANCELADA"] + s[2]["INTEGRACAO"],
              QStringLiteral("      17.00010001"));
    EXPECT_EQ(s[2]["CPF"] + s[2]["UF"] + s[2]["MUNICIPIOIBGE"], QStringLiteral("12345678909   MG3106200   "));
    EXPECT_EQ(s[2]["TOTAL_NOTA"] + s[2]["CFOP"] + s[2]["SERIE"], QStringLiteral("00000000050.0051021  "));

    // For invoices the code is the invoice number and the name joins the partner's code and name
    // with a hyphen.
    const auto n = [](const char* tabela, const char* codigo, const char* nome, const char* texto) {
        return Inconsistencia{QString::fromUtf8(tabela), QString::fromUtf8(codigo), QString::fromUtf8(nome),
                              QString::fromUtf8(texto)};
    };
    // Within one invoice the issue date is reported first, then the number, then the amounts.
    // Invoice 000010 has a null exit date and invoice 000005 the zero date; both are written
    // blank, but only the zero date is reported.
    const std::vector<Inconsistencia> esperadas{
        n("NOTA DE ENTRADA", "123456", "000010-FORN", "DATA DE EMISSÃO Inválida"),
        n("NOTA DE ENTRADA", "123456", "000010-FORN", "NUMERO = 1234567 cortado para 123456"),
        n("NOTA DE ENTRADA", "123456", "000010-FORN", "VALOR_ICMS = -5,00 negativo, gravado sem o sinal"),
        n("NOTA DE ENTRADA", "123456", "000010-FORN",
          "TOTAL_NOTA = 1000000000000,00 não cabe em 14 posições, gravado zerado"),
        n("NOTA DE SAIDA", "000005", "000020-CLIENTE", "DATA DE SAIDA Inválida")};
    EXPECT_EQ(log.inconsistencias(), esperadas);
    // The screen shows the number as stored, 1234567, while the list entry carries the shortened
    // 123456. The rejected date appears as 30/12/1899.
    EXPECT_TRUE(naTela(QStringLiteral(" => Nota Fiscal : 1234567-30/12/1899 - DATA DE EMISSÃO Inválida")));
    EXPECT_TRUE(naTela(QStringLiteral(" => Nota Fiscal : 000005-30/12/1899 - DATA DE SAIDA Inválida")));
}

// Bills of the period's purchases, matched by number, supplier and entry
// day; Z reductions by day and serial.
TEST_F(Exportacao, FaturasEReducoesZ) {
    exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF) values ('000030', 'FORN FAT', '11.222.333/0001-81', "
         "'1100', 'SP'), ('000031', 'PESSOA', '123.456.789-09', '', 'RJ')");
    exec("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, SERIE, DATA_LANCAMENTO) values "
         "('F1', '555', '000030', '2', '2024-02-10 09:30'), ('F2', '777', '000031', '1', '2024-02-12')");
    // P4 matches purchase F1 in number and supplier but is dated one day later, so it finds no
    // purchase and is left out. P2 and P3 bring the missing or odd dates, document and values.
    exec("insert into c000046 (CODIGO, NOTAFISCAL, CODFORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO, DOCUMENTO, VALOR, "
         "VALORPAGO) values "
         "('P1', '555', '000030', '2024-02-10 09:30', '2024-03-10', '555/1', 1234.56, 0), "
         "('P2', '555', '000030', '2024-02-10 09:30', null, '555/2', 0, 0), "
         "('P3', '555', '000030', '2024-02-10 09:30', '1899-12-30', '', -10, 0), "
         "('P4', '555', '000030', '2024-02-11 09:30', '2024-03-10', '555/4', 5, 0), "
         "('P5', '777', '000031', '2024-02-12', '2024-02-20', 'X', 10, 10)");
    const auto f = ler(ArquivoContabil::Faturas, sped::registrosFaturas(conexao, QDate(2024, 2, 1), QDate(2024, 2, 29), log));
    ASSERT_EQ(f.size(), 4u);
    const QString zero14 = QStringLiteral("00000000000.00");
    // The invoice number is filled with zeros to ten digits, whereas the series is followed by
    // blanks.
    EXPECT_EQ(f[0]["CNPJ"] + f[0]["UF"] + f[0]["IE"].trimmed() + f[0]["SERIE"] + f[0]["NOTAFISCAL"],
              QStringLiteral("11222333000181SP11002     0000000555"));
    // Dates of the bills are day, month and four-digit year: 10022024 is 10 February 2024. The
    // client records put the year first.
    EXPECT_EQ(f[0]["ESCRITURACAO"] + f[0]["DOCUMENTO"].trimmed() + f[0]["VENCIMENTO"],
              QStringLiteral("10022024555/110032024"));
    EXPECT_EQ(f[0]["VALOR"] + f[0]["VALOR2"], QStringLiteral("00000001234.5600000001234.56"));
    EXPECT_EQ(f[1]["VENCIMENTO"], kBrancos8);
    EXPECT_EQ(f[1]["VALOR"] + f[1]["VALOR2"], zero14 + zero14);
    EXPECT_EQ(f[2]["DOCUMENTO"] + f[2]["VENCIMENTO"], QString(28, u' '));
    // A value of -10 gives zero in the first field and 10.00, without its sign, in the second.
    EXPECT_EQ(f[2]["VALOR"] + f[2]["VALOR2"], zero14 + QStringLiteral("00000000010.00"));
    // A CPF is filled with zeros on the left to reach 14 digits here, while the client and invoice
    // records pad it with blanks on the right.
    EXPECT_EQ(f[3]["CNPJ"] + f[3]["VALORPAGO"], QStringLiteral("00012345678909") + QStringLiteral("00000000010.00"));

    const auto i = [](const char* texto) {
        return Inconsistencia{QStringLiteral("FATURAS"), QStringLiteral("555"), QStringLiteral("FORN FAT"),
                              QString::fromUtf8(texto)};
    };
    // The first entry belongs to P2, whose null due date is not reported; the other three belong
    // to P3, whose zero date is. P5, fully paid, and P1 give nothing.
    EXPECT_EQ(log.inconsistencias(),
              std::vector<Inconsistencia>({i("VALOR BRUTO DA FATURA Inválido"), i("NÚMERO DA DUPLICATA Inválido"),
                                           i("DATA DE VENCIMENTO Inválida"), i("VALOR BRUTO DA FATURA Inválido")}));
    EXPECT_TRUE(naTela(QStringLiteral(" => 555-FORN FAT - NÚMERO DA DUPLICATA Inválido")));

    // Inserted out of order on purpose of the sort: Z1 and Z2 share a day and differ by serial, Z3
    // is a day earlier, and Z4 falls on 1 March, outside the period.
    exec("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_ordem_eqp, nro_serie_eqp, "
         "nro_contador_inicio, nro_contador_fim, nro_contador_z, contador_reinicio, total_inicio_dia, total_final_dia, "
         "total_dia, aliquota01, valor_tparcial01, base01, aliquota05) values "
         "('Z1', '2024-02-05', 1, 'BE02', 10, 20, 345, 2, 1000, 1050.5, 50.5, 18, 100, 100, 7), "
         "('Z2', '2024-02-05', 2, 'BE01', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
         "('Z3', '2024-02-04', 3, 'BE09', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
         "('Z4', '2024-03-01', 4, 'BE00', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    const auto z = ler(ArquivoContabil::ReducaoZ, sped::registrosReducaoZ(conexao, QDate(2024, 2, 1), QDate(2024, 2, 29), log));
    ASSERT_EQ(z.size(), 3u);
    QStringList ordem;
    for (const auto& r : z)
        ordem << r["DATA"] + u' ' + r["SERIE"].trimmed();
    EXPECT_EQ(ordem, QStringList({"20240204 BE09", "20240205 BE01", "20240205 BE02"}));
    // The order number is filled with zeros to three digits, but the counters are aligned left and
    // padded with blanks to six positions.
    EXPECT_EQ(z[2]["ORDEM"] + u'|' + z[2]["INICIO"] + z[2]["FIM"] + z[2]["CONTADORZ"] + z[2]["REINICIO"],
              QStringLiteral("001|10    20    345   2     "));
    // Each rate takes seven positions. The second rate was not inserted, and its null comes out as
    // zero.
    EXPECT_EQ(z[2]["ALIQUOTA1"] + z[2]["ALIQUOTA2"] + z[2]["ALIQUOTA5"], QStringLiteral("0018.000000.000007.00"));
    EXPECT_EQ(z[2]["TOTAL_INICIO_DIA"] + z[2]["TOTAL_FINAL_DIA"] + z[2]["TOTAL_DIA"],
              QStringLiteral("00000000001000.0000000000001050.5000000000050.50"));
    EXPECT_EQ(z[2]["PARCIAL1"] + z[2]["BASE1"], QStringLiteral("00000000100.0000000000100.00"));
    EXPECT_EQ(log.inconsistencias().size(), 4u);  // the Z reductions check nothing
}

// F2's run: five files under the trimmed prefix, the report once with every
// inconsistency (from the template, or the built-in layout when it is
// missing), the log emptied after it, and only the final line on screen.
TEST_F(Exportacao, ExecucaoComRelatorioUmaVezPorExecucao) {
    fixtureTerceiros();
    conexao.confirmar();
    QTemporaryDir programa;
    // The directory is empty at this point, so the first pass finds no template and must use the
    // built-in layout.
    platform::definirDiretorioAplicacao(programa.path());
    // The pass without the template has to come first, because the second one writes it into the
    // same directory. Both passes share the log and the screen, so anything left behind by the
    // first would show in the second.
    for (bool comModelo : {false, true}) {
        if (comModelo) {
            // the shipped template, with a title of its own to show it is the one read
            QDir(programa.path()).mkpath(QStringLiteral("rel"));
            // When OMBRISA_FONTES does not lead to the template, bytes returns its marker and the
            // assertion below stops the test there.
            QByteArray xml = bytes(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/F000193.xml"));
            ASSERT_TRUE(xml.contains("LOG DE INCONSIST"));
            xml.replace("EXPORTAÇÕES</texto>", "EXPORTAÇÕES (modelo)</texto>");
            // The file object ends with this block, which flushes and closes the template before
            // the export reads it.
            QFile f(programa.filePath(QStringLiteral("rel/F000193.xml")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(xml);
        }
        std::vector<platform::Documento> relatorios;
        // The blanks around the prefix must disappear, since the files are looked for directly
        // under "saida".
        executar(QStringLiteral("  ") + pasta() + QStringLiteral("saida  "), &relatorios);
        ASSERT_EQ(fim, sped::FimExportacao::Concluida);
        for (const QString& a : kArquivos)
            EXPECT_TRUE(QFile::exists(pasta() + QStringLiteral("saida") + a)) << a.toStdString();
        ASSERT_EQ(relatorios.size(), 1u);
        // Collects the text of every drawing operation on every page, so the checks do not depend
        // on where the layout places it.
        QStringList textos;
        for (const auto& pagina : relatorios[0].paginas)
            for (const auto& op : pagina)
                textos << op.texto;
        const QString titulo = QStringLiteral("LOG DE INCONSISTÊNCIAS NAS EXPORTAÇÕES") +
                               (comModelo ? QStringLiteral(" (modelo)") : QString());
        for (const QString& t : {titulo, QStringLiteral("TABELA"), QStringLiteral("CÓDIGO"),
                                 QStringLiteral("NOME/RAZÃO SOCIAL"), QStringLiteral("INCONSISTÊNCIA"),
                                 QStringLiteral("Total de Registros...: 4"), QStringLiteral("DATA DE NASCIMENTO Inválida"),
                                 QStringLiteral("INSC. MUNICIPAL Inválido")})
            EXPECT_TRUE(textos.contains(t)) << t.toStdString();
        // The table name is printed once per row, giving one for each of the client's four
        // inconsistencies.
        EXPECT_EQ(textos.count(QStringLiteral("CLIENTES")), 4) << textos.join(u'|').toStdString();
        EXPECT_TRUE(platform::gerarPdf(relatorios[0], {}).startsWith("%PDF"));
        // Without this reset the second pass would hold 4 + 4 = 8 entries and the expected total
        // of 4 would fail.
        EXPECT_TRUE(log.inconsistencias().empty());
        ASSERT_EQ(tela.size(), 1u);
        EXPECT_TRUE(tela[0].texto.startsWith(QStringLiteral("Exportação Concluída com Sucesso em ")));
        EXPECT_EQ(tela[0].cor, CorLog::Azul);
    }
    // The application directory is set outside the fixture, so it is put back by hand; the
    // temporary folder disappears at the end of this test.
    platform::definirDiretorioAplicacao({});
    EXPECT_TRUE(roteiro->chamadas.empty());
}

// A period without rows gives five empty files and no report; dates that do
// not read stop the run before any file.
TEST_F(Exportacao, PeriodoVazioEDatasInvalidas) {
    std::vector<platform::Documento> relatorios;
    executar(pasta(), &relatorios);
    EXPECT_EQ(fim, sped::FimExportacao::Concluida);
    for (const QString& a : kArquivos)
        EXPECT_EQ(bytes(pasta() + a), QByteArray()) << a.toStdString();
    EXPECT_TRUE(relatorios.empty());

    // An empty date, an impossible day and a reversed period each have their own message.
    const struct {
        const char *inicio, *fim, *mensagem;
    } casos[] = {{"", "29/02/2024", "Data inicial inválida!"},
                 {"01/02/2024", "31/02/2024", "Data final inválida!"},
                 {"01/03/2024", "01/02/2024", "A data final é anterior à data inicial!"}};
    for (const auto& c : casos) {
        roteiro->chamadas.clear();
        sped::OpcoesExportacao o;
        o.dataInicial = QString::fromLatin1(c.inicio);
        o.dataFinal = QString::fromLatin1(c.fim);
        // The "x" separates these files from those of the run above, which exist in the same
        // folder, so the pattern below sees the refused runs alone.
        o.prefixo = pasta() + QStringLiteral("x");
        EXPECT_EQ(sped::exportarContabil(conexao, o, log, {}), sped::FimExportacao::Recusada);
        ASSERT_EQ(roteiro->chamadas.size(), 1u);
        EXPECT_EQ(roteiro->chamadas[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(QDir(banco.pasta()).entryList({QStringLiteral("xEXP_*")}).isEmpty());
    }
}

// A file that cannot be written stops the run with a message naming it: the
// files before it are new, it and those after it keep their previous
// version. A missing folder writes nothing; a prefix naming an existing file
// leaves that file alone.
TEST_F(Exportacao, FalhaDeGravacaoMantemOsAnteriores) {
    fixtureTerceiros();
    conexao.confirmar();
    // Gives every target a recognisable old content, which shows afterwards whether a file was
    // replaced or left alone.
    for (const QString& a : kArquivos) {
        QFile f(pasta() + a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ANTIGO\r\n");
    }
    ASSERT_TRUE(QFile::remove(pasta() + kArquivos[2]));
    ASSERT_TRUE(QDir(banco.pasta()).mkdir(kArquivos[2]));  // a folder where the file goes: it cannot be replaced
    std::vector<platform::Documento> relatorios;
    executar(pasta(), &relatorios);
    EXPECT_EQ(fim, sped::FimExportacao::Falhou);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    // Only the start of the message is compared; the reason that follows the path is left open.
    EXPECT_TRUE(roteiro->chamadas[0].texto.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") +
                                                      QDir::toNativeSeparators(pasta() + kArquivos[2])))
        << roteiro->chamadas[0].texto.toStdString();
    // The first file holds the new client record, and the second is new but empty because no
    // purchases were seeded.
    EXPECT_TRUE(bytes(pasta() + kArquivos[0]).startsWith("TRC"));
    EXPECT_EQ(bytes(pasta() + kArquivos[1]), QByteArray());
    EXPECT_EQ(bytes(pasta() + kArquivos[3]), QByteArray("ANTIGO\r\n"));
    EXPECT_EQ(bytes(pasta() + kArquivos[4]), QByteArray("ANTIGO\r\n"));
    // A failed run delivers no report, and the client's findings are dropped all the same, so they
    // cannot leak into the next run.
    EXPECT_TRUE(relatorios.empty());
    EXPECT_TRUE(log.inconsistencias().empty());

    roteiro->chamadas.clear();
    executar(pasta() + QStringLiteral("falta/"));
    EXPECT_EQ(fim, sped::FimExportacao::Falhou);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Não foi possível gravar o arquivo ") +
                                              QDir::toNativeSeparators(pasta() + QStringLiteral("falta/EXP_Terceiros.TXT")) +
                                              QStringLiteral(": a pasta não existe."));
    EXPECT_FALSE(QDir(pasta() + QStringLiteral("falta")).exists());

    // The prefix is used exactly as given, so the outputs are named
    // "escolhido.txtEXP_Terceiros.TXT" and so on, beside the chosen file.
    const QString escolhido = pasta() + QStringLiteral("escolhido.txt");
    {
        QFile f(escolhido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("do usuario");
    }
    roteiro->chamadas.clear();
    executar(escolhido);
    EXPECT_EQ(fim, sped::FimExportacao::Concluida);
    EXPECT_EQ(bytes(escolhido), QByteArray("do usuario"));
    const QByteArray terceiros = bytes(escolhido + kArquivos[0]);
    // The literal is divided after \x80 because a hexadecimal escape takes every hex digit that
    // follows, and the A of "AO" would be read as part of it.
    EXPECT_TRUE(terceiros.contains(QByteArray("JOAO DA CONCEI\x80" "AO")));
    EXPECT_TRUE(terceiros.endsWith("\r\n"));
    // One client gives a single record of 613 bytes plus the CR and LF that end it.
    EXPECT_EQ(terceiros.size(), 613 + 2);
}

}  // namespace
