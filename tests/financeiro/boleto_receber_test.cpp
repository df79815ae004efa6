#include "base_receber.h"

#include "financeiro/boleto_receber.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using financeiro::ModoBoleto;
using financeiro::Recusa;

QByteArray lerArquivo(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A program folder with the slip template, a Bradesco issuer of the engine
// route on its own account (another account listed first) and two
// instalments of sale 000123 of João.
class BoletosEngine : public teste::BaseReceber {
protected:
    QTemporaryDir programa;
    const QDateTime agora{QDate(2025, 3, 5), QTime(14, 30, 15)};

    void SetUp() override {
        BaseReceber::SetUp();
        platform::definirDiretorioAplicacao(programa.path());
        QDir(programa.path()).mkpath(QStringLiteral("rel"));
        const QString modelo = QStringLiteral("/rel/Boleto de Cobrança.xml");
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + modelo, programa.path() + modelo));
        sql(QStringLiteral("update c000007 set NOME = 'JOSÉ DA SILVA', CPF = '123.456.789-09', ENDERECO = 'RUA DAS FLORES', "
                           "NUMERO = '100', BAIRRO = 'CENTRO', CIDADE = 'SÃO PAULO', UF = 'SP', CEP = '01310100' "
                           "where CODIGO = '000001'"));
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, AGENCIADIG, CONTA, CONTADIG, TITULAR) "
                           "values ('000001', '001', '9999', '1', '99999', '9', 'AAA PRIMEIRA')"));
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, AGENCIADIG, CONTA, CONTADIG, TITULAR) "
                           "values ('000002', '237', '1234', '5', '12345', '6', 'OMBRISA')"));
        sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, CODIGO_CEDENTE, CNPJ, CONVENIO, "
                           "VARIACAO_MODALIDADE, NOSSONUMERO_PROXIMO, INSTRUCOES_1, INSTRUCOES_2, INSTRUCOES_3, TIPO, "
                           "REMESSA_UTILIZA, REMESSA_LAYOUT, REMESSA_SEQUENCIA) values ('000001', "
                           "'OMBRISA COMERCIO LTDA', '12345', '4567890', '12.345.678/0001-95', '1234567', '9', '0123', "
                           "'NAO RECEBER APOS O VENCIMENTO', 'JUROS DE 1% AO MES', '', '3', 1, 'CNAB400', 7)"));
        // listed out of their instalment order: documents follow the run, not the codes
        parcela(QStringLiteral("000123/03"), QStringLiteral("000001"), QDate(2025, 3, 10), 150);
        parcela(QStringLiteral("000123/01"), QStringLiteral("000001"), QDate(2025, 4, 10), 80);
        sql(QStringLiteral("update c000049 set DATA_EMISSAO = '2025-03-01', CODVENDA = '000123'"));
    }

    financeiro::PedidoBoletos pedido(ModoBoleto modo) {
        financeiro::PedidoBoletos p;
        p.modo = modo;
        p.cedente = QStringLiteral("000001");
        p.parcelas = {linha(QStringLiteral("000123/03")), linha(QStringLiteral("000123/01"))};
        p.sacado = *financeiro::lerSacadoBoleto(conexao, QStringLiteral("000001"));
        p.codvenda = QStringLiteral("000123");
        p.agora = agora;
        return p;
    }
    QString arquivoNaPasta(const QString& nome) const { return QDir(programa.path()).filePath(nome); }
};

TEST_F(BoletosEngine, ConfigCobCriadoComOsQuatroPadroes) {
    const financeiro::ConfigCob c = financeiro::lerConfigCob();
    EXPECT_EQ(c.Report, arquivoNaPasta(QStringLiteral("rel/Boleto de Cobrança.fr3")));
    EXPECT_EQ(c.Imagens, arquivoNaPasta(QStringLiteral("img/bc")));
    EXPECT_EQ(c.Remessa, programa.path());
    EXPECT_EQ(c.PdfHtml, arquivoNaPasta(QStringLiteral("cob/PDF HTML")));
    QSettings s(arquivoNaPasta(QStringLiteral("ini/ConfigCob.ini")), QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("Boleto/Remessa")).toString(), programa.path());
    // a file that exists is read as it stands
    s.setValue(QStringLiteral("Boleto/Remessa"), QStringLiteral("/outra"));
    s.sync();
    EXPECT_EQ(financeiro::lerConfigCob().Remessa, QStringLiteral("/outra"));
}

// The whole list: our numbers drawn and stored before any slip, one PDF per
// title that decodes to its barcode, and the remittance file byte for byte.
TEST_F(BoletosEngine, TitulosNumeracaoPdfsERemessa) {
    const auto cfg = financeiro::lerConfigCob();
    auto e = financeiro::emitirBoletos(conexoes(), pedido(ModoBoleto::RemessaLista), cfg);
    ASSERT_EQ(e.boleto->ListadeBoletos.Count(), 2);
    const auto& t1 = e.boleto->ListadeBoletos[0];
    EXPECT_EQ(t1.NumeroDocumento, QStringLiteral("000123/01"));
    EXPECT_EQ(e.boleto->ListadeBoletos[1].NumeroDocumento, QStringLiteral("000123/02"));
    EXPECT_EQ(t1.LocalPagamento, QStringLiteral("PAGAR PREFERENCIALMENTE NAS AGENCIAS DO(A) BRADESCO"));
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO from c000049 where CODIGO = '000123/03'")).toString(),
              QStringLiteral("00000000123"));
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO from c000049 where CODIGO = '000123/01'")).toString(),
              QStringLiteral("00000000124"));
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO_PROXIMO from c000064")).toString(), QStringLiteral("0125"));

    ASSERT_EQ(e.pdfs.size(), 2);
    EXPECT_EQ(e.pdfs[0], arquivoNaPasta(QStringLiteral("pdf/000001_00000000123.pdf")));
    const QString png = arquivoNaPasta(QStringLiteral("p"));
    rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), e.pdfs[0], png});
    EXPECT_EQ(rodar(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral("-1.png")}).trimmed(),
              QStringLiteral("I2/5:23795101600000150001234090000000012300123450"));

    const QString nome =
        financeiro::gerarRemessaBoletos(conexoes(), e, ModoBoleto::RemessaLista, cfg, agora.date());
    EXPECT_EQ(nome, arquivoNaPasta(QStringLiteral("E050001.REM")));
    const QByteArray esperado =
        lerArquivo(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/financeiro/dados/remessa_bradesco_cnab400.rem"));
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(lerArquivo(nome), esperado);
    EXPECT_EQ(valor(QStringLiteral("select REMESSA_SEQUENCIA from c000064")).toInt(), 8);

    // a second file on the same day takes the next free name and leaves the first as it was
    const QString segundo = financeiro::gerarRemessaBoletos(conexoes(), e, ModoBoleto::RemessaLista, cfg, agora.date());
    EXPECT_EQ(segundo, arquivoNaPasta(QStringLiteral("E050002.REM")));
    EXPECT_EQ(lerArquivo(nome), esperado);
    EXPECT_TRUE(lerArquivo(segundo).startsWith(esperado.left(110)));
    EXPECT_TRUE(lerArquivo(segundo).contains("MX0000008"));
    EXPECT_EQ(valor(QStringLiteral("select REMESSA_SEQUENCIA from c000064")).toInt(), 9);
}

TEST_F(BoletosEngine, RecusasNaoNumeramNemGravam) {
    const auto cfg = financeiro::lerConfigCob();
    auto texto = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const Recusa& r) {
            return r.texto();
        }
        return QString();
    };
    sql(QStringLiteral("update c000064 set TIPO = '2'"));
    EXPECT_EQ(texto([&] { financeiro::emitirBoletos(conexoes(), pedido(ModoBoleto::BoletoAtual), cfg); }),
              QStringLiteral("O layout para emissão de boletos bancários esta incorreto.\r\n\r\nEntre em contato com "
                             "Suporte Técnico!"));
    sql(QStringLiteral("update c000064 set TIPO = '3', NOSSONUMERO_PROXIMO = '12A'"));
    EXPECT_THROW(financeiro::emitirBoletos(conexoes(), pedido(ModoBoleto::BoletoAtual), cfg), Recusa);
    // an instalment removed elsewhere: nothing of the run stays
    sql(QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = '0123'"));
    auto p = pedido(ModoBoleto::BoletoLista);
    sql(QStringLiteral("delete from c000049 where CODIGO = '000123/01'"));
    EXPECT_THROW(financeiro::emitirBoletos(conexoes(), p, cfg), Recusa);
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO_PROXIMO from c000064")).toString(), QStringLiteral("0123"));
    EXPECT_TRUE(valor(QStringLiteral("select NOSSONUMERO from c000049 where CODIGO = '000123/03'")).isNull());
    EXPECT_FALSE(QDir(arquivoNaPasta(QStringLiteral("pdf"))).exists(QStringLiteral("000001_00000000123.pdf")));

    // no remittance configured: the warning in its two forms, no file, sequence kept
    sql(QStringLiteral("update c000064 set REMESSA_UTILIZA = 0"));
    p.parcelas.pop_back();
    auto e = financeiro::emitirBoletos(conexoes(), p, cfg);
    EXPECT_EQ(texto([&] { financeiro::gerarRemessaBoletos(conexoes(), e, ModoBoleto::BoletoLista, cfg, agora.date()); }),
              QStringLiteral("O Sistema não esta configurado para gerar remessas.\r\n\r\nEntre em contato com Suporte "
                             "Técnico!"));
    EXPECT_EQ(texto([&] { financeiro::gerarRemessaBoletos(conexoes(), e, ModoBoleto::RemessaAtual, cfg, agora.date()); }),
              QStringLiteral("O Sistema não esta configurado para gerar remessas.\r\nEntre em contato com Suporte Técnico!"));
    EXPECT_FALSE(QFile::exists(arquivoNaPasta(QStringLiteral("E050001.REM"))));
    EXPECT_EQ(valor(QStringLiteral("select REMESSA_SEQUENCIA from c000064")).toInt(), 7);
}

// Whatever the bank would refuse is refused before a number is spent: no our number stored, no PDF.
TEST_F(BoletosEngine, TitulosConferidosAntesDaNumeracao) {
    const auto cfg = financeiro::lerConfigCob();
    const struct {
        const char *ajuste, *desfazer, *mensagem;
    } casos[] = {
        {"update c000007 set CPF = '111.111.111-11'", "update c000007 set CPF = '123.456.789-09'",
         "CNPJ/CPF do sacado inválido no título 000123/01: \"11111111111\"."},
        {"update c000007 set CPF = '123.456.789-08'", "update c000007 set CPF = '123.456.789-09'",
         "CNPJ/CPF do sacado inválido no título 000123/01: \"12345678908\"."},
        {"update c000007 set CPF = '00.000.000/0000-00'", "update c000007 set CPF = '123.456.789-09'",
         "CNPJ/CPF do sacado inválido no título 000123/01: \"00000000000000\"."},
        {"update c000007 set NOME = ''", "update c000007 set NOME = 'JOSÉ DA SILVA'",
         "Nome do sacado não informado no título 000123/01"},
        {"update c000049 set VALOR_ATUAL = 0 where CODIGO = '000123/01'",
         "update c000049 set VALOR_ATUAL = 80 where CODIGO = '000123/01'",
         "O título 000123/02 não tem valor: o banco não registra um título de valor zero."},
        {"update c000049 set DATA_VENCIMENTO = '1997-10-06' where CODIGO = '000123/01'",
         "update c000049 set DATA_VENCIMENTO = '2025-04-10' where CODIGO = '000123/01'",
         "Data de vencimento 06/10/1997 do título 000123/02 anterior a 07/10/1997, a data base do fator de vencimento."},
        {"update c000041 set CODBANCO = '999' where CODIGO = '000002'",
         "update c000041 set CODBANCO = '237' where CODIGO = '000002'",
         "O banco \"999\" da conta do cedente não emite boletos neste sistema."},
    };
    for (const auto& c : casos) {
        sql(QString::fromUtf8(c.ajuste));
        QString erro;
        try {
            auto p = pedido(ModoBoleto::BoletoLista);
            financeiro::emitirBoletos(conexoes(), p, cfg);
        } catch (const core::Erro& e) {
            erro = e.texto();
        }
        EXPECT_EQ(erro, QString::fromUtf8(c.mensagem)) << c.ajuste;
        EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO_PROXIMO from c000064")).toString(), QStringLiteral("0123"));
        EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where NOSSONUMERO is not null")), 0) << c.ajuste;
        EXPECT_TRUE(QDir(arquivoNaPasta(QStringLiteral("pdf"))).entryList(QDir::Files).isEmpty()) << c.ajuste;
        sql(QString::fromUtf8(c.desfazer));
    }
    EXPECT_EQ(financeiro::emitirBoletos(conexoes(), pedido(ModoBoleto::BoletoLista), cfg).pdfs.size(), 2);
}

// Santander accounts registered with the bank's own code 033 issue as 353 does.
TEST_F(BoletosEngine, SantanderPeloCodigo033) {
    sql(QStringLiteral("update c000041 set CODBANCO = '033' where CODIGO = '000002'"));
    sql(QStringLiteral("update c000064 set VARIACAO_MODALIDADE = '101'"));
    auto e = financeiro::emitirBoletos(conexoes(), pedido(ModoBoleto::BoletoLista), financeiro::lerConfigCob());
    EXPECT_EQ(e.boleto->Banco.TipoCobranca(), boleto::cobSantander);
    EXPECT_EQ(e.boleto->Banco.MontarCodigoBarras(e.boleto->ListadeBoletos[0]).left(3), QStringLiteral("033"));
    EXPECT_EQ(e.pdfs.size(), 2);
}

}  // namespace
