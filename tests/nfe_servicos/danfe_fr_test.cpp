#include "nfe_servicos/danfe_fr.h"

#include "nfe/eventos.h"
#include "nfe/modelo.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/mensagens_inutilizacao.h"
#include "platform/caminhos.h"
#include "support/impressao_qt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QString rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The shipped templates of this source tree.
QString modelo(const char* nome) {
    return qEnvironmentVariable("OMBRISA_FONTES") + u("/rel/danfe/") + u(nome);
}

const QString kChave = u("35191112345678000195550010000012341000012345");

TNFe nota(int itens, const QString& chave = kChave, int modelo = 55) {
    TNFe n;
    n.infNFe.setVersao(4.0);
    n.infNFe.ID = u("NFe") + chave;
    n.Ide.modelo = modelo;
    n.Ide.serie = 1;
    n.Ide.nNF = chave.mid(25, 9).toInt();
    n.Ide.natOp = u("VENDA DE MERCADORIA");
    n.Ide.dEmi = DataHora(2019, 11, 5, 14, 30, 15);
    n.Ide.tpAmb = taProducao;
    n.Emit.CNPJCPF = u("12345678000195");
    n.Emit.xNome = u("MERCADO BOA VISTA LTDA");
    n.Emit.IE = u("123456789012");
    n.Emit.EnderEmit.xLgr = u("RUA DAS FLORES");
    n.Emit.EnderEmit.nro = u("100");
    n.Emit.EnderEmit.xBairro = u("CENTRO");
    n.Emit.EnderEmit.xMun = u("São Paulo");
    n.Emit.EnderEmit.UF = u("SP");
    n.Emit.CRT = crtRegimeNormal;
    n.Dest.xNome = u("CLIENTE EXEMPLO S/A");
    n.Dest.CNPJCPF = u("98765432000198");
    n.Dest.EnderDest.xLgr = u("AVENIDA BRASIL");
    n.Dest.EnderDest.xMun = u("Campinas");
    n.Dest.EnderDest.UF = u("SP");
    for (int i = 1; i <= itens; ++i) {
        auto& p = n.Det.Add().Prod;
        p.cProd = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        p.xProd = QStringLiteral("PRODUTO %1").arg(i, 3, 10, QLatin1Char('0'));
        p.NCM = u("22021000");
        p.CFOP = u("5102");
        p.uCom = p.uTrib = u("UN");
        p.qCom = p.qTrib = Moeda::de(2);
        p.vUnCom = p.vUnTrib = 5;
        p.vProd = Moeda::de(10);
    }
    n.Total.ICMSTot.vProd = Moeda::de(10 * itens);
    n.Total.ICMSTot.vNF = Moeda::de(10 * itens);
    n.procNFe.nProt = u("135190000000001");
    n.procNFe.cStat = 100;
    n.procNFe.dhRecbto = DataHora(2019, 11, 5, 14, 31, 0);
    return n;
}

QString chaveAgrupada(const QString& chave) {
    QStringList grupos;
    for (int i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(u' ');
}

[[maybe_unused]] QString textoDoDocumento(const platform::Documento& doc, int pagina = -1) {
    QStringList r;
    for (int p = 0; p < int(doc.paginas.size()); ++p)
        if (pagina < 0 || p == pagina)
            for (const auto& op : doc.paginas[size_t(p)])
                if (op.tipo == platform::TipoObjeto::Texto)
                    r << op.texto;
    return r.join(u'\n');
}

QStringList paginasDoPdf(const QString& pdf) {
    QStringList paginas = rodar(u("pdftotext"), {u("-layout"), pdf, u("-")}).split(QChar(u'\f'));
    if (!paginas.isEmpty() && paginas.back().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

QString infoPdf(const QString& pdf) { return rodar(u("pdfinfo"), {pdf}); }

// The barcodes zbarimg reads on each page of the PDF.
QStringList codigosPorPagina(const QString& pdf, const QString& pasta) {
    rodar(u("pdftoppm"), {u("-r"), u("200"), u("-png"), pdf, pasta + u("/pg")});
    QStringList r;
    QDir d(pasta);
    for (const QString& png : d.entryList({u("pg*.png")}, QDir::Files, QDir::Name))
        r << rodar(u("zbarimg"), {u("-q"), d.filePath(png)}).trimmed();
    return r;
}

class DanfeFR : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TDUVoNFe componente;
    TDUVoNFeDANFEFR danfe;

    void SetUp() override {
        ConfigurarDANFEFRComoNoSistema(danfe);
        danfe.FastFile = modelo("DANFE.fr3");
        danfe.FastFileEvento = modelo("EVENTOS.FR3");
        danfe.FastFileInutilizacao = modelo("INUTILIZACAO.fr3");
        danfe.SetPathPDF(dir.filePath(u("pdf")));
        danfe.SetDUVoNFe(&componente);
    }
};

TEST_F(DanfeFR, PdfDaNotaAutorizadaComNomePropriedadesEChave) {
    const TNFe n = nota(3);
    danfe.ImprimirDANFEPDF(&n);
    const QString esperado = dir.filePath(u("pdf/") + kChave + u("-nfe.pdf"));
    EXPECT_EQ(danfe.ArquivoPDF(), esperado);
    ASSERT_TRUE(QFile::exists(esperado));
    const QString info = infoPdf(esperado);
    for (const char* campo : {"Title", "Subject", "Keywords"})
        EXPECT_TRUE(info.contains(QRegularExpression(u(campo) + u(":\\s+Nota Fiscal Eletrônica\n")))) << campo << info.toStdString();
    for (const char* campo : {"Author", "Creator", "Producer"})
        EXPECT_TRUE(info.contains(QRegularExpression(u(campo) + u(":\\s+Ombri\n")))) << campo << info.toStdString();
    const QString texto = paginasDoPdf(esperado).join(u'\n');
    EXPECT_TRUE(texto.contains(chaveAgrupada(kChave))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u("MERCADO BOA VISTA LTDA")));
    EXPECT_TRUE(texto.contains(u("PROTOCOLO DE AUTORIZAÇÃO DE USO")));
    EXPECT_TRUE(texto.contains(u("135190000000001 05/11/2019 14:31:00")));
    const QStringList codigos = codigosPorPagina(esperado, dir.path());
    ASSERT_EQ(codigos.size(), 1);
    EXPECT_EQ(codigos[0], u("CODE-128:") + kChave);
}

// A long note: the header and the key's barcode on every page, each item once and in order, the additional
// data continued to its last word.
TEST_F(DanfeFR, NotaLongaContinuaNasPaginasSeguintes) {
    TNFe n = nota(150);
    danfe.ImprimirDANFEPDF(&n);
    const QStringList paginas = paginasDoPdf(danfe.ArquivoPDF());
    ASSERT_GE(paginas.size(), 3);
    const QString total = QString::number(paginas.size());
    QString todas;
    for (int i = 0; i < paginas.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(paginas[i].contains(chaveAgrupada(kChave)));
        EXPECT_TRUE(paginas[i].contains(u("MERCADO BOA VISTA LTDA")));
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("FOLHA %1/%2").arg(i + 1).arg(total)));
        for (int j = 0; j < i; ++j)
            EXPECT_NE(paginas[i], paginas[j]);
        todas += paginas[i];
    }
    // the recipient's block only on the first page
    EXPECT_TRUE(paginas[0].contains(u("CLIENTE EXEMPLO S/A")));
    EXPECT_FALSE(paginas[1].contains(u("CLIENTE EXEMPLO S/A")));
    int desde = 0;
    for (int i = 1; i <= 150; ++i) {
        const QString item = QStringLiteral("PRODUTO %1").arg(i, 3, 10, QLatin1Char('0'));
        const int pos = int(todas.indexOf(item, desde));
        ASSERT_GE(pos, 0) << item.toStdString();
        EXPECT_EQ(todas.count(item), 1) << item.toStdString();
        desde = pos;
    }
    const QStringList codigos = codigosPorPagina(danfe.ArquivoPDF(), dir.path());
    ASSERT_EQ(codigos.size(), paginas.size());
    for (const QString& c : codigos)
        EXPECT_EQ(c, u("CODE-128:") + kChave);
}

TEST_F(DanfeFR, DadosAdicionaisLongosVaoAteAUltimaPalavra) {
    TNFe n = nota(40);
    QString infCpl;
    for (int i = 0; infCpl.size() < 5000; ++i)
        infCpl += QStringLiteral("obs%1 ").arg(i);
    infCpl = infCpl.left(4986) + u(" ULTIMAPALAVRA");
    ASSERT_EQ(infCpl.size(), 5000);
    n.InfAdic.infCpl = infCpl;
    danfe.ImprimirDANFEPDF(&n);
    const QStringList paginas = paginasDoPdf(danfe.ArquivoPDF());
    ASSERT_EQ(paginas.size(), 2);
    const QString primeira = infCpl.section(u' ', 0, 0);
    EXPECT_TRUE(paginas[0].contains(primeira + u' ')) << primeira.toStdString();
    EXPECT_FALSE(paginas[0].contains(u("ULTIMAPALAVRA")));
    EXPECT_TRUE(paginas[1].contains(u("ULTIMAPALAVRA")));
    EXPECT_TRUE(paginas[1].contains(u("DADOS ADICIONAIS")));
    // every word once, in order, across the two pages
    QString texto = paginas.join(u' ');
    texto.replace(QRegularExpression(u("\\s+")), u(" "));
    qsizetype desde = 0;
    for (const QString& palavra : infCpl.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype pos = texto.indexOf(u' ' + palavra + u' ', std::max<qsizetype>(0, desde - 1));
        ASSERT_GE(pos, 0) << palavra.toStdString();
        desde = pos + palavra.size();
    }
}

}  // namespace
