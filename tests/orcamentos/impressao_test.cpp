// The printed quote: the text forms against golden bytes worked out by hand
// from the layout (tests/orcamentos/dados), their paging and copies, the
// client as printed, and the A4 page's work row and datasets.
#include "orcamentos/impressao.h"

#include "core/formatos.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "platform/impressora_bruta.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using core::Moeda;
using orcamentos::DadosImpressao;
using orcamentos::FormatoImpressao;

// The builders take the print time as an argument instead of reading the clock, so the golden
// files can match byte for byte on every run.
const QTime kHora(15, 42, 7);

// The argument is the number of feed lines added after the signature on the roll. It must stay 0
// by default, because the golden roll is compared with formato() and ends at the signature.
FormatoImpressao formato(int subirPapel = 0) {
    FormatoImpressao f;
    f.fantasia = QStringLiteral("LOJA CENTRAL");
    f.endereco = QStringLiteral("RUA A, 10 - CENTRO");
    f.cidade = QStringLiteral("CAMPINAS/SP");
    f.cep = QStringLiteral("13010-000");
    f.telefone = QStringLiteral("(19)3333-4444");
    f.mascaraQtde = QStringLiteral("###,##0.000");
    f.subirPapel = subirPapel;
    return f;
}

// The total is quantity times price with no discount: 1.5 x 2.5 gives the 3.75 that quote() sets
// as its subtotal.
orcamentos::ItemOrcamento item(const QString& codigo, const QString& produto, double qtde, double unitario) {
    orcamentos::ItemOrcamento i;
    i.CODPRODUTO = codigo;
    i.PRODUTO = produto;
    i.UNIDADE = QStringLiteral("UN");
    i.QTDE = qtde;
    i.UNITARIO = Moeda::deDouble(unitario);
    i.TOTAL = Moeda::deDouble(qtde * unitario);
    return i;
}

// One item whose description is cut and loses its accents, two instalments,
// a remark with an accent.
DadosImpressao quote(int itens = 1) {
    // The header figures are set by hand and agree only for one item: 3.75 less 0.25 is 3.50,
    // which is two instalments of 1.75. Further items do not move them, so tests with more items
    // can check the layout but not the sums.
    DadosImpressao d;
    orcamentos::CabecalhoOrcamento& o = d.orcamento.cabecalho;
    o.CODIGO = QStringLiteral("45");
    o.DATA = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
    o.SUBTOTAL = Moeda::deDouble(3.75);
    o.DESCONTO = Moeda::deDouble(0.25);
    o.TOTAL = Moeda::deDouble(3.5);
    o.OBS[0] = QStringLiteral("ENTREGA EM 5 DIAS ÚTEIS");
    d.orcamento.itens.append(item(QStringLiteral("000123"),
                                  QStringLiteral("MANUTENÇÃO DE AR CONDICIONADO SPLIT 12000 BTUS COM LIMPEZA"), 1.5,
                                  2.5));
    // The numbering starts at 2, so the n-th printed item reads "ITEM n"; the paging test relies
    // on this to find "ITEM 41" as the first line of the second page.
    for (int k = 1; k < itens; ++k)
        d.orcamento.itens.append(item(QString::number(200 + k), QStringLiteral("ITEM %1").arg(k + 1), 1, 1));
    // The month is 3 + k, so the instalments fall due on 10 April and 10 May, after the quote's
    // own date of 10 March.
    for (int k = 1; k <= 2; ++k) {
        orcamentos::Parcela p;
        p.PRESTACAO = k;
        p.VALOR = Moeda::deDouble(1.75);
        p.TIPO = QStringLiteral("CARTEIRA");
        p.VENCIMENTO = QDateTime(QDate(2026, 3 + k, 10), QTime(0, 0));
        d.orcamento.plano.push_back(p);
    }
    d.vendedor = QStringLiteral("ANA VENDEDORA DE SOUZA LIMA");
    // The client is filled by position and every value is a string, so moving a field in the
    // struct would shift the values here without a compile error.
    d.cliente = {QStringLiteral("000001"),    QStringLiteral("JOÃO DA SILVA"),
                 QStringLiteral("RUA DAS FLORES, 12"), QStringLiteral("CENTRO"),
                 QStringLiteral("SÃO PAULO"), QStringLiteral("SP"),
                 QStringLiteral("01001-000"), QStringLiteral("3333-4444/99999-0000/3333-5555"),
                 QStringLiteral("123.456.789-09"), QStringLiteral("12.345.678-9")};
    return d;
}

// The path starts from the source root in OMBRISA_FONTES. A file that fails to open is reported by
// name and read as empty bytes, so the caller's comparison fails as well.
QByteArray golden(const char* nome) {
    QFile f(QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(QStringLiteral("tests/orcamentos/dados/")) +
            QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// Splits a form into its lines and checks on the way that each one ends in CR LF. The text must
// end in a line break: the split then leaves an empty last element, which is checked and dropped.
// "A\r\n\x0C\r\n" becomes "A" and "\x0C".
QList<QByteArray> linhas(const QByteArray& bytes) {
    QList<QByteArray> r = bytes.split('\n');
    EXPECT_TRUE(r.last().isEmpty());
    r.removeLast();
    for (QByteArray& l : r) {
        EXPECT_TRUE(l.endsWith('\r'));
        l.chop(1);
    }
    return r;
}

// The run that ordinary lines of the continuous form begin with. semControle() removes all six
// bytes: the two ESC pairs and the two single control bytes.
const QByteArray kNormal("\x1B\x4D\x12\x1B\x48\x14", 6);
// On the roll a feed line holds this run and nothing else, so it is not an empty line in the bytes
// even though it shows no text.
const QByteArray kQ("\x0F\x1B\x48\x14", 4);

// What a line shows without its control run.
QByteArray semControle(const QByteArray& l) {
    QByteArray r;
    for (int k = 0; k < l.size(); ++k) {
        // ESC takes the following byte with it, since that byte may be a printable letter such as
        // the M in kNormal and would be counted as a column. Only ESC codes of two bytes are
        // handled. The cast to uchar below keeps bytes from 0x80 up, such as the printer's Ç,
        // which a signed char would make negative and drop.
        if (l[k] == '\x1B')
            ++k;
        else if (uchar(l[k]) >= 0x20)
            r += l[k];
    }
    return r;
}

// Sets the formats before each test. A fixture derived from this one that overrides SetUp has to
// call this SetUp itself, as ImpressaoNoBanco does.
class Configurado : public ::testing::Test {
protected:
    void SetUp() override { core::adotarFormatosBrasileiros(); }
};

TEST_F(Configurado, FormulariosIguaisAosArquivosDeReferencia) {
    const QByteArray continuo = orcamentos::montarFormularioContinuo(quote(), formato(), 1, kHora);
    EXPECT_EQ(continuo, golden("orcamento_continuo.prn"));
    EXPECT_TRUE(continuo.startsWith(QByteArray("\x1B\x4D\x0F\x1B\x47\x0E", 6)));
    // the fitted description carries the printer's code of Ç, and is cut at 45
    EXPECT_TRUE(continuo.contains(QByteArray("MANUTEN\x80" "AO DE AR CONDICIONADO SPLIT 12000 BTU  ")));

    const QByteArray bobina = orcamentos::montarBobina(quote(), formato(), kHora);
    EXPECT_EQ(bobina, golden("orcamento_bobina.prn"));
    // without feed lines the roll ends at the signature
    EXPECT_EQ(semControle(linhas(bobina).last()).trimmed(), QByteArray("Assinatura"));
    // Two feed lines add exactly two lines to the same roll. The size is asserted first because
    // the checks below index from the end.
    const QList<QByteArray> comAvanco = linhas(orcamentos::montarBobina(quote(), formato(2), kHora));
    ASSERT_EQ(comAvanco.size(), linhas(bobina).size() + 2);
    EXPECT_EQ(comAvanco.last(), kQ);
    EXPECT_EQ(comAvanco[comAvanco.size() - 2], kQ);
}

// Every line of the continuous form is 96 columns or fewer, and each one that
// is not empty, the page header or the payment line starts in normal mode.
TEST_F(Configurado, FormularioContinuoLarguraEModos) {
    const QList<QByteArray> l = linhas(orcamentos::montarFormularioContinuo(quote(3), formato(), 1, kHora));
    for (int k = 0; k < l.size(); ++k) {
        EXPECT_LE(semControle(l[k]).size(), 96) << k;
        // The form feed stands alone on its line, with no control run before it, and so is exempt
        // too.
        const bool livre = l[k].isEmpty() || k == 0 || l[k].contains("COND. DE PAGAMENTO") || l[k] == "\x0C";
        if (!livre) {
            EXPECT_TRUE(l[k].startsWith(kNormal)) << k << " " << l[k].toStdString();
        }
    }
    // The roll is narrower, 52 columns, and only its width is checked here.
    for (const QByteArray& x : linhas(orcamentos::montarBobina(quote(3), formato(), kHora)))
        EXPECT_LE(semControle(x).size(), 52);
}

// Paging at 40 items: the page count, the continuation notice, the seven empty
// lines and the header again; the last page filled up to 40 item lines.
TEST_F(Configurado, FormularioContinuoPaginaACada40Itens) {
    struct Caso {
        int itens;
        int cabecalhos;
        int vaziasAntesDosTotais;
    };
    // The break comes as soon as item 40 is printed, even when no item follows. So 39 items leave
    // one empty line on a single page, 40 give a second page with 40 empty lines and no item, and
    // 41 put one item there with 39 empty lines.
    for (const Caso c : {Caso{39, 1, 1}, Caso{40, 2, 40}, Caso{41, 2, 39}}) {
        const QList<QByteArray> l = linhas(orcamentos::montarFormularioContinuo(quote(c.itens), formato(), 1, kHora));
        int cabecalhos = 0;
        for (const QByteArray& x : l)
            cabecalhos += x.contains(" ORCAMENTO: ");
        EXPECT_EQ(cabecalhos, c.cabecalhos) << c.itens;
        const int totais = int(std::find_if(l.begin(), l.end(), [](const QByteArray& x) {
                                    return x.contains("SUBTOTAL: ");
                                }) - l.begin());
        // the separator, then the empty item lines
        int vazias = 0;
        // Counts upwards from the line above the separator and stops at the first line with any
        // byte in it. This works because the filler lines are wholly empty, without even a control
        // run.
        for (int k = totais - 2; k >= 0 && l[k].isEmpty(); --k)
            ++vazias;
        EXPECT_EQ(vazias, c.vaziasAntesDosTotais) << c.itens;
        if (c.cabecalhos == 2) {
            // item 40, separator, notice, seven empty lines, the header again
            const int aviso = int(std::find_if(l.begin(), l.end(), [](const QByteArray& x) {
                                     return x.contains("**** Continua na proxima pagina ****");
                                 }) - l.begin());
            EXPECT_EQ(aviso, 8 + 40 + 1);
            // Sixty blanks and the 36 characters of the notice fill the 96 columns exactly.
            EXPECT_EQ(l[aviso], kNormal + QByteArray(60, ' ') + "**** Continua na proxima pagina ****");
            for (int k = 1; k <= 7; ++k)
                EXPECT_TRUE(l[aviso + k].isEmpty());
            EXPECT_TRUE(l[aviso + 8].contains(" ORCAMENTO: "));
            if (c.itens == 41) {
                // The repeated header starts at aviso + 8 and takes the same 8 lines as the first,
                // so item 41 is at aviso + 16.
                EXPECT_TRUE(l[aviso + 16].contains("ITEM 41"));
            }
        }
    }
}

// "Vias:" writes the whole form that many times, each ended by a form feed;
// 0 writes nothing but still empties the target.
TEST_F(Configurado, ViasDoFormularioEDestinoEsvaziado) {
    const QByteArray uma = orcamentos::montarFormularioContinuo(quote(), formato(), 1, kHora);
    const QByteArray tres = orcamentos::montarFormularioContinuo(quote(), formato(), 3, kHora);
    EXPECT_EQ(tres, uma + uma + uma);
    // Each copy closes with a form feed on a line of its own, so the number of such lines is the
    // number of copies.
    EXPECT_EQ(tres.count("\r\n\x0C\r\n"), 3);
    EXPECT_TRUE(tres.endsWith("\x0C\r\n"));

    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("orcamento.prn"));
    {
        // The old content makes a missing truncation visible as a size of 3. The inner block
        // closes the file before the print opens it.
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OLD");
    }
    platform::imprimirBruto(alvo, orcamentos::montarFormularioContinuo(quote(), formato(), 0, kHora));
    EXPECT_EQ(QFileInfo(alvo).size(), 0);
    // a target that cannot be opened is the printer's error, nothing else
    EXPECT_THROW(platform::imprimirBruto(pasta.filePath(QStringLiteral("nao/existe.prn")), uma),
                 platform::ErroImpressora);
}

// The result is optional: -1 and 4, just past the lowest and highest values accepted here, give no
// model instead of a default one.
TEST_F(Configurado, ModeloDaConfiguracao) {
    EXPECT_EQ(orcamentos::modeloDaConfiguracao(0), orcamentos::ModeloImpressao::A4);
    EXPECT_EQ(orcamentos::modeloDaConfiguracao(2), orcamentos::ModeloImpressao::Devolucao);
    EXPECT_EQ(orcamentos::modeloDaConfiguracao(3), orcamentos::ModeloImpressao::Bobina);
    EXPECT_FALSE(orcamentos::modeloDaConfiguracao(-1));
    EXPECT_FALSE(orcamentos::modeloDaConfiguracao(4));
}

// Adds a database with one salesman and one client, both with code 000001, which gravar() refers
// to.
class ImpressaoNoBanco : public Configurado {
protected:
    // Declared before the connections so that it is destroyed after them, once both are closed.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    // A second connection to the same test database, through which the A4 test reads the report's
    // work row back.
    db::Conexao local{db::Modo::Explicito};

    void SetUp() override {
        Configurado::SetUp();
        conexao.abrir(banco.parametros());
        local.abrir(banco.parametros());
        for (const char* s : {
                 "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA VENDEDORA', 1, 1)",
                 "insert into c000007 (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, CELULAR, "
                 "TELEFONE2, CPF, RG, SITUACAO) values ('000001', 'JOÃO DA SILVA', 'RUA DAS FLORES', 'CENTRO', "
                 "'SÃO PAULO', 'SP', '01001-000', '3333', '9999', '5555', '123', '456', 1)",
             })
            db::Consulta(conexao, QString::fromUtf8(s)).executar();
        // Both connections work in explicit transactions, so the seed rows need this commit before
        // any other connection can see them.
        conexao.confirmar();
    }

    // Saves a quote under a code chosen by the caller and returns that code, so the call can stand
    // directly inside lerDadosImpressao().
    QString gravar(const QString& codigo, const QString& cliente, int itens) {
        orcamentos::Orcamento o;
        o.cabecalho.CODIGO = codigo;
        o.cabecalho.DATA = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
        o.cabecalho.CODCLIENTE = cliente;
        o.cabecalho.CODVENDEDOR = QStringLiteral("000001");
        for (int k = 0; k < itens; ++k)
            o.adicionarItem(item(QStringLiteral("000123"), QStringLiteral("ARROZ"), 1, 2));
        orcamentos::Parcela p;
        p.PRESTACAO = 1;
        // Must come after the items are added, since adding them moves TOTAL, and the save refuses
        // a plan that does not add up to it. With 28 items of 2.00 the single instalment is 56.00.
        p.VALOR = o.cabecalho.TOTAL;
        p.TIPO = QStringLiteral("DINHEIRO");
        p.VENCIMENTO = o.cabecalho.DATA;
        o.plano.push_back(p);
        o.gravar(conexao);
        return codigo;
    }
};

// The client as printed: the registered one from its row, the walk-in one as
// "CLIENTE ESPECIAL" with code "S/CLIE" and nothing else.
TEST_F(ImpressaoNoBanco, ClienteDaImpressao) {
    const DadosImpressao registrado = orcamentos::lerDadosImpressao(conexao, gravar("000010", "000001", 1));
    EXPECT_EQ(registrado.vendedor, QStringLiteral("ANA VENDEDORA"));
    EXPECT_EQ(registrado.cliente.nome, QStringLiteral("JOÃO DA SILVA"));
    // The order is TELEFONE1, CELULAR, TELEFONE2, joined with slashes.
    EXPECT_EQ(registrado.cliente.telefones, QStringLiteral("3333/9999/5555"));
    EXPECT_EQ(registrado.orcamento.itens.size(), 1);

    const DadosImpressao avulso = orcamentos::lerDadosImpressao(conexao, gravar("000011", "S/CLIE", 1));
    EXPECT_EQ(avulso.cliente.codigo, QStringLiteral("S/CLIE"));
    EXPECT_EQ(avulso.cliente.nome, QStringLiteral("CLIENTE ESPECIAL"));
    const QList<QByteArray> l = linhas(orcamentos::montarFormularioContinuo(avulso, formato(), 1, kHora));
    EXPECT_EQ(semControle(l[2]), QByteArray("Cliente...: S/CLIE CLIENTE ESPECIAL                "));
    // Empty fields are still padded to their width, so the labels after them keep their columns.
    EXPECT_EQ(semControle(l[3]), "Endereco..: " + QByteArray(39, ' ') + "  /  CEP: " + QByteArray(31, ' '));
    const QList<QByteArray> b = linhas(orcamentos::montarBobina(avulso, formato(), kHora));
    EXPECT_EQ(semControle(b[8]), QByteArray("Cliente...: S/CLIE CLIENTE ESPECIAL                "));
    EXPECT_EQ(semControle(b[9]), "Endereco..:  " + QByteArray(38, ' '));

    // An unknown code is refused, not read as an empty quote.
    EXPECT_THROW(orcamentos::lerDadosImpressao(conexao, QStringLiteral("000999")), orcamentos::Recusa);
}

// The A4 page: LINHA8 "1" for 28 items and "2" for 29, salesman, client and
// remarks in LINHA1 to LINHA6, the template's datasets; a missing template
// gives an empty page.
TEST_F(ImpressaoNoBanco, PaginaA4) {
    // 28 and 29 lie on either side of the point where LINHA8 changes. The item count also becomes
    // the code, 000028 and 000029, so the two saves do not collide.
    for (const auto& [itens, linha8] : {std::pair{28, "1"}, std::pair{29, "2"}}) {
        DadosImpressao d = orcamentos::lerDadosImpressao(
            conexao, gravar(QStringLiteral("%1").arg(itens, 6, 10, QLatin1Char('0')), QStringLiteral("000001"), itens));
        // Changed only in memory, after the quote was read, so finding it in LINHA4 shows that the
        // remarks come from the data passed in and not from the table.
        d.orcamento.cabecalho.OBS[1] = QStringLiteral("SEGUNDA");
        const platform::Dados dados = orcamentos::dadosOrcamentoA4(conexao, local, d, formato());
        conexao.confirmar();
        const core::LinhaRelatorio gravada = core::lerLinhaRelatorio(local);
        local.confirmar();
        // The array starts at 0, so LINHA[7] is the column LINHA8. The same value is checked again
        // in the fxrelatorio dataset below.
        EXPECT_EQ(gravada.LINHA[7], QString::fromLatin1(linha8));
        EXPECT_EQ(gravada.LINHA[0], QStringLiteral("ANA VENDEDORA"));
        EXPECT_EQ(gravada.LINHA[1], QStringLiteral("JOÃO DA SILVA"));
        EXPECT_EQ(gravada.LINHA[3], QStringLiteral("SEGUNDA"));
        EXPECT_EQ(dados.achar(QStringLiteral("fxrelatorio"))->valor(0, QStringLiteral("LINHA8")).toString(),
                  QString::fromLatin1(linha8));
        EXPECT_EQ(int(dados.achar(QStringLiteral("fsorcamento_produto"))->linhas.size()), itens);
        EXPECT_EQ(dados.achar(QStringLiteral("fsorcamento"))->valor(0, QStringLiteral("vendedor")).toString(),
                  QStringLiteral("ANA VENDEDORA"));
        EXPECT_EQ(dados.achar(QStringLiteral("fsorcamento_cliente"))->valor(0, QStringLiteral("NOME")).toString(),
                  QStringLiteral("JOÃO DA SILVA"));
        EXPECT_EQ(dados.achar(QStringLiteral("fsorcamento_receber"))->linhas.size(), 1u);
        ASSERT_NE(dados.achar(QStringLiteral("fxemitente")), nullptr);
    }
}

// Without its template the A4 page is empty, as the print always had it.
TEST_F(ImpressaoNoBanco, PaginaA4SemModeloVazia) {
    QTemporaryDir pasta;
    // An empty directory stands in for the application's, so no template can be found there.
    platform::definirDiretorioAplicacao(pasta.path());
    // The destructor puts the directory back even if the test leaves early by an exception. Being
    // declared after pasta, it runs before the temporary directory is removed.
    struct Restaurar {
        ~Restaurar() { platform::definirDiretorioAplicacao({}); }
    } restaurar;
    const DadosImpressao d = orcamentos::lerDadosImpressao(conexao, gravar(QStringLiteral("000321"), "000001", 2));
    // Looping over a member of the returned value is valid: the range keeps the whole temporary
    // alive until the loop ends.
    for (const auto& pagina : orcamentos::montarOrcamentoA4(conexao, local, d, formato()).paginas)
        EXPECT_TRUE(pagina.empty());
}

}  // namespace
