/*
 * Prints notes, events and numbering results through TDUVoNFeDANFEFR and judges what comes out.
 * Tests about the finished file export a PDF into a temporary folder and read it back with
 * pdftotext, pdfinfo and zbarimg, so text, properties and barcodes are checked as a reader would
 * see them. Tests about layout rules stop at PrepareReport and inspect the prepared document,
 * which needs no external program. The fixture supplies the component, the report object and the
 * shipped templates; the last test checks the pair that the application module creates.
 */
#include "nfe_servicos/danfe_fr.h"

#include "nfe/eventos.h"
#include "nfe/modelo.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/mensagens_inutilizacao.h"
#include "nfe_servicos/modulo_nfe.h"
#include "support/banco_teste.h"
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

// Runs a program and returns its standard output. A program that cannot start or takes over 60
// seconds gives an empty string, and the exit code is not looked at, so a missing tool shows up as
// a failed text or page check.
QString rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The shipped templates of this source tree.
QString modelo(const char* nome) {
    // OMBRISA_FONTES must point to the root of the source tree when the tests run. Without it the
    // path starts at /rel and the templates are not found.
    return qEnvironmentVariable("OMBRISA_FONTES") + u("/rel/danfe/") + u(nome);
}

// Reads as 35, 1911, the CNPJ 12345678000195, model 55, series 001 and number 000001234, then the
// remaining digits. It should agree with the issuer and the date that nota() fills in.
const QString kChave = u("35191112345678000195550010000012341000012345");

// Builds an authorized note with as many items as asked, each 2 x 5 = 10, so the totals are 10
// times the count. The number is taken from the key, nine digits from offset 25, so that the two
// agree: kChave gives 1234.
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
        // The numbers are padded so that no item's text is the start of another's. "PRODUTO 001"
        // does not occur inside "PRODUTO 010", which lets the long-note test count exact
        // occurrences.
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

// The key as it is printed, in blocks of four digits. The 44 digits give 11 blocks.
QString chaveAgrupada(const QString& chave) {
    QStringList grupos;
    for (int i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(u' ');
}

// Joins the text objects in the order they were laid down, one per line, for one page or for all
// when pagina is negative. Images and barcodes are left out, so they have to be checked in the
// PDF.
QString textoDoDocumento(const platform::Documento& doc, int pagina = -1) {
    QStringList r;
    for (int p = 0; p < int(doc.paginas.size()); ++p)
        if (pagina < 0 || p == pagina)
            for (const auto& op : doc.paginas[size_t(p)])
                if (op.tipo == platform::TipoObjeto::Texto)
                    r << op.texto;
    return r.join(u'\n');
}

QStringList paginasDoPdf(const QString& pdf) {
    // pdftotext ends every page with a form feed, so the split leaves an empty piece after the
    // last page. Dropping it makes the list size equal to the page count, and the list is empty
    // when the program gave no output.
    QStringList paginas = rodar(u("pdftotext"), {u("-layout"), pdf, u("-")}).split(QChar(u'\f'));
    if (!paginas.isEmpty() && paginas.back().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

QString infoPdf(const QString& pdf) { return rodar(u("pdfinfo"), {pdf}); }

// The barcodes zbarimg reads on each page of the PDF.
QStringList codigosPorPagina(const QString& pdf, const QString& pasta) {
    // Writes one PNG per page into pasta and leaves it there. Call it once per folder: images from
    // an earlier, longer PDF would otherwise be read as extra pages.
    rodar(u("pdftoppm"), {u("-r"), u("200"), u("-png"), pdf, pasta + u("/pg")});
    QStringList r;
    QDir d(pasta);
    // Sorted by name, which is page order because pdftoppm pads the page numbers. Each entry holds
    // everything zbarimg found on that page, including the symbology prefix such as "CODE-128:"; a
    // page without a code gives an empty entry.
    for (const QString& png : d.entryList({u("pg*.png")}, QDir::Files, QDir::Name))
        r << rodar(u("zbarimg"), {u("-q"), d.filePath(png)}).trimmed();
    return r;
}

// The declaration order matters: danfe holds a pointer to componente, and members are destroyed in
// reverse, so danfe goes first. The temporary folder is removed last, after both.
class DanfeFR : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TDUVoNFe componente;
    TDUVoNFeDANFEFR danfe;

    void SetUp() override {
        // The system's defaults come first, so the templates and the PDF folder set below replace
        // the installed paths. One test calls SetUp again to undo its changes, so everything a
        // case may alter has to be assigned here.
        ConfigurarDANFEFRComoNoSistema(danfe);
        danfe.FastFile = modelo("DANFE.fr3");
        danfe.FastFileEvento = modelo("EVENTOS.FR3");
        danfe.FastFileInutilizacao = modelo("INUTILIZACAO.fr3");
        danfe.SetPathPDF(dir.filePath(u("pdf")));
        danfe.SetDUVoNFe(&componente);
    }
};

// The plain case from end to end: file name, document properties, visible text and a barcode that
// a scanner can read.
TEST_F(DanfeFR, PdfDaNotaAutorizadaComNomePropriedadesEChave) {
    const TNFe n = nota(3);
    danfe.ImprimirDANFEPDF(&n);
    const QString esperado = dir.filePath(u("pdf/") + kChave + u("-nfe.pdf"));
    EXPECT_EQ(danfe.ArquivoPDF(), esperado);
    ASSERT_TRUE(QFile::exists(esperado));
    const QString info = infoPdf(esperado);
    // The pattern ends in a line break, so the property has to match to its end and not merely
    // begin with the expected words.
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
    // One entry means one page, and the comparison that follows also requires the barcode to be
    // the only code on it.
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
        // The total is known only once all pages are laid out, so this checks that the first pages
        // already show the final count.
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("FOLHA %1/%2").arg(i + 1).arg(total)));
        // No page may equal an earlier one, which would mean the report repeated itself instead of
        // going on.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(paginas[i], paginas[j]);
        todas += paginas[i];
    }
    // the recipient's block only on the first page
    EXPECT_TRUE(paginas[0].contains(u("CLIENTE EXEMPLO S/A")));
    EXPECT_FALSE(paginas[1].contains(u("CLIENTE EXEMPLO S/A")));
    // Each search starts where the previous item was found, which proves the order, while the
    // count of 1 proves that a page break neither repeats a row nor prints it in two places.
    int desde = 0;
    for (int i = 1; i <= 150; ++i) {
        const QString item = QStringLiteral("PRODUTO %1").arg(i, 3, 10, QLatin1Char('0'));
        const int pos = int(todas.indexOf(item, desde));
        ASSERT_GE(pos, 0) << item.toStdString();
        EXPECT_EQ(todas.count(item), 1) << item.toStdString();
        desde = pos;
    }
    const QStringList codigos = codigosPorPagina(danfe.ArquivoPDF(), dir.path());
    // The same number of entries as pages, each with the key, shows that the barcode is redrawn on
    // the continuation pages and stays readable there.
    ASSERT_EQ(codigos.size(), paginas.size());
    for (const QString& c : codigos)
        EXPECT_EQ(c, u("CODE-128:") + kChave);
}

TEST_F(DanfeFR, DadosAdicionaisLongosVaoAteAUltimaPalavra) {
    TNFe n = nota(40);
    QString infCpl;
    // Numbered words make every position in the text recognizable, so a lost or repeated stretch
    // can be named. The text is cut to 4986 characters and the 14 of " ULTIMAPALAVRA" bring it to
    // exactly 5000, below the 6900 of the OBS field.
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
    // The layout output breaks lines and pads columns, so every run of blanks becomes a single one
    // before the words are searched.
    texto.replace(QRegularExpression(u("\\s+")), u(" "));
    qsizetype desde = 0;
    for (const QString& palavra : infCpl.split(u' ', Qt::SkipEmptyParts)) {
        // The blanks around the word keep "obs1" from matching "obs10". The search resumes just
        // before the end of the last word, so that the blank after it can also serve as the blank
        // before the next. The lower bound of 0 covers the first word.
        const qsizetype pos = texto.indexOf(u' ' + palavra + u' ', std::max<qsizetype>(0, desde - 1));
        ASSERT_GE(pos, 0) << palavra.toStdString();
        desde = pos + palavra.size();
    }
}

TEST_F(DanfeFR, SemDocumentoImprimeTodasAsNotasNumPdfComONomeDaUltima) {
    // Three keys that differ in the note number, 1 to 3, and in their last digits. The output name
    // can therefore show which note named the file.
    const QStringList chaves{u("35191112345678000195550010000000011000000011"),
                             u("35191112345678000195550010000000021000000022"),
                             u("35191112345678000195550010000000031000000033")};
    for (const QString& c : chaves)
        componente.NotasFiscais().Add().NFe().Assign(nota(2, c));
    // A null note means every note loaded in the component. They share one file, named after the
    // last key.
    danfe.ImprimirDANFEPDF(nullptr);
    EXPECT_EQ(danfe.ArquivoPDF(), dir.filePath(u("pdf/") + chaves[2] + u("-nfe.pdf")));
    const QStringList paginas = paginasDoPdf(danfe.ArquivoPDF());
    ASSERT_EQ(paginas.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(paginas[i].contains(chaveAgrupada(chaves[i])));
        // each note counts its own pages
        EXPECT_TRUE(paginas[i].contains(u("FOLHA 1/1")));
    }
    EXPECT_EQ(QDir(dir.filePath(u("pdf"))).entryList(QDir::Files).size(), 1);
}

// The owner's margins in centimetres become millimetres on an NF-e page; a roll page takes them as given.
TEST_F(DanfeFR, MargensDoDonoEmCadaPagina) {
    danfe.FastFile = modelo("DANFE.fr3");
    TNFe n = nota(150);
    ASSERT_NE(danfe.FR().PrepareReport(&n), false);
    const auto& doc = danfe.FR().frxReport();
    ASSERT_GE(doc.paginas.size(), 3u);
    for (const QMarginsF& m : doc.margens) {
        // The settings are 0.8, 0.6, 0.51 and 0.8 centimetres, multiplied by ten for this page.
        // Each page of the report must carry them, not only the first.
        EXPECT_DOUBLE_EQ(m.top(), 8);
        EXPECT_DOUBLE_EQ(m.left(), 6);
        EXPECT_DOUBLE_EQ(m.right(), 5.1);
        EXPECT_DOUBLE_EQ(m.bottom(), 8);
    }
    danfe.MargemSuperior = 0;  // keeps the template's
    danfe.MargemEsquerda = 1.2;
    TNFe nfce = nota(1, kChave, 65);
    nfce.infNFeSupl.qrCode = u("http://qr");
    nfce.infNFeSupl.urlChave = u("http://consulta");
    // The template setting is unchanged, yet a model 65 note gives a page 80 wide. Its bottom
    // margin is 0.8, the same setting that became 8 above, and the left one is the 1.2 just
    // assigned.
    ASSERT_TRUE(danfe.FR().PrepareReport(&nfce));
    const auto& rolo = danfe.FR().frxReport();
    EXPECT_DOUBLE_EQ(rolo.margens[0].top(), 0.8);
    EXPECT_DOUBLE_EQ(rolo.margens[0].left(), 1.2);
    EXPECT_DOUBLE_EQ(rolo.margens[0].bottom(), 0.8);
    EXPECT_DOUBLE_EQ(rolo.tamanho(0).width(), 80);
}

TEST_F(DanfeFR, MensagensDeModeloComponenteEventoEInutilizacao) {
    // Written with a mixed-case extension: it must still count as a path, so the error is the one
    // for an absent file and not the one for text that is no template.
    const QString semArquivo = dir.filePath(u("nada/DANFE.Fr3"));
    // Each case breaks one thing in preparar, prints in acao and names the exact message. The
    // functions capture the fixture by reference, so they act on the state it has when they run.
    struct Caso {
        const char* caso;
        std::function<void()> preparar;
        std::function<void()> acao;
        QString mensagem;
    } casos[] = {
        {"DANFE sem modelo", [&] { danfe.FastFile = u("  "); }, [&] { danfe.ImprimirDANFEPDF(nullptr); },
         u("Caminho do arquivo de impressão do DANFE não assinalado.")},
        {"evento sem modelo", [&] { danfe.FastFileEvento.clear(); }, [&] { danfe.ImprimirEVENTOPDF(nullptr); },
         u("Caminho do arquivo de impressão do EVENTO não assinalado.")},
        {"inutilização sem modelo", [&] { danfe.FastFileInutilizacao.clear(); },
         [&] { danfe.ImprimirINUTILIZACAO(nullptr); },
         u("Caminho do arquivo de impressão de INUTILIZAÇÃO não assinalado.")},
        {"DANFE com arquivo ausente", [&] { danfe.FastFile = semArquivo; }, [&] { danfe.ImprimirDANFE(nullptr); },
         u("Caminho do arquivo de impressão do DANFE \"") + semArquivo + u("\" inválido.")},
        {"evento com arquivo ausente", [&] { danfe.FastFileEvento = semArquivo; },
         [&] { danfe.ImprimirEVENTO(nullptr); },
         u("Caminho do arquivo de impressão do EVENTO \"") + semArquivo + u("\" inválido.")},
        {"inutilização com arquivo ausente", [&] { danfe.FastFileInutilizacao = semArquivo; },
         [&] { danfe.ImprimirINUTILIZACAOPDF(nullptr); },
         u("Caminho do arquivo de impressão de INUTILIZAÇÃO \"") + semArquivo + u("\" inválido.")},
        {"todas as notas sem componente", [&] { danfe.SetDUVoNFe(nullptr); }, [&] { danfe.ImprimirDANFEPDF(nullptr); },
         u("Propriedade DUVoNFe não assinalada.")},
        {"evento sem componente", [&] { danfe.SetDUVoNFe(nullptr); }, [&] { danfe.ImprimirEVENTOPDF(nullptr); },
         u("Propriedade DUVoNFe não assinalada.")},
        {"inutilização sem componente", [&] { danfe.SetDUVoNFe(nullptr); },
         [&] { danfe.ImprimirINUTILIZACAOPDF(nullptr); }, u("Propriedade DUVoNFe não assinalada.")},
        {"inutilização sem resposta lida", [] {}, [&] { danfe.ImprimirINUTILIZACAOPDF(nullptr); },
         u("INUTILIZAÇÃO não foi assinalada.")},
        {"PDF de evento sem eventos", [] {}, [&] { danfe.ImprimirEVENTOPDF(nullptr); },
         u("Evento não foi assinalado.")},
        {"resumido em PDF", [] {}, [&] { danfe.ImprimirDANFEResumidoPDF(nullptr); },
         u("ImprimirDANFEResumidoPDF não implementado em: TDUVoNFeDANFEFR")},
        // any text not ending in ".fr3" is the template itself
        {"nome com outra extensão", [&] { danfe.FastFile = u("C:\\danfe\\DANFE.fr4"); },
         [&] { danfe.ImprimirDANFEPDF(nullptr); }, u("O arquivo não é um modelo de relatório.")},
        {"modelo que não se lê", [&] { danfe.FastFile = u("<relatorio><banda tipo=\"dados\"></banda></relatorio>"); },
         [&] { danfe.ImprimirDANFEPDF(nullptr); }, u("Banda de dados sem dataset.")},
    };
    // A loaded note is needed by the cases that print with a null note: they must get past the
    // search for notes and fail on the template instead.
    componente.NotasFiscais().Add().NFe().Assign(nota(1));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Restores the templates and the link to the component that the previous case changed. The
        // loaded note stays, since SetUp does not touch the component's list.
        SetUp();
        c.preparar();
        try {
            c.acao();
            ADD_FAILURE() << "sem erro";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), c.mensagem);
        }
        EXPECT_TRUE(danfe.ArquivoPDF().isEmpty());
    }
    // None of the failures may leave a file behind: the PDF folder is either absent or empty.
    EXPECT_FALSE(QDir(dir.filePath(u("pdf"))).exists() && !QDir(dir.filePath(u("pdf"))).isEmpty());
    try {
        TDUVoNFe outro;
        // The report class accepts only a DANFE report object as its owner, and refuses any other
        // component while being constructed.
        TDUVoNFeFRClass fr(&outro);
        ADD_FAILURE() << "sem erro";
    } catch (const EDUVoNFeException& e) {
        EXPECT_EQ(e.mensagem(), u("AOwner deve ser do tipo TDUVoDFeDANFeReport"));
    }
}

// Nothing prepared, nothing written: no notes give no file and an empty ArquivoPDF; a file that cannot be
// replaced stays as it was, with no half-written copy beside it.
TEST_F(DanfeFR, PdfInteiroOuNenhum) {
    const TNFe n = nota(1);
    danfe.ImprimirDANFEPDF(&n);
    ASSERT_FALSE(danfe.ArquivoPDF().isEmpty());
    // No note was loaded in the component, so there is nothing to print. This is not an error, but
    // the path of the previous PDF must be cleared, or a caller would take the old file for the
    // new one.
    danfe.ImprimirDANFEPDF(nullptr);
    EXPECT_TRUE(danfe.ArquivoPDF().isEmpty());
    EXPECT_FALSE(danfe.PreparedReport());
    EXPECT_EQ(QDir(dir.filePath(u("pdf"))).entryList(QDir::Files).size(), 1);

    QDir(dir.filePath(u("pdf"))).removeRecursively();
    // the target name taken by a folder: the export fails and leaves nothing
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u("pdf/") + kChave + u("-nfe.pdf"))));
    EXPECT_THROW(danfe.ImprimirDANFEPDF(&n), Erro);
    EXPECT_TRUE(danfe.ArquivoPDF().isEmpty());
    // Hidden files are listed too, so a temporary copy with a dotted name would be noticed. The
    // folder that occupies the target name is not a file and does not count.
    EXPECT_EQ(QDir(dir.filePath(u("pdf"))).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(DanfeFR, EventoEInutilizacaoEmPdf) {
    auto& ev = componente.EventoNFe().Evento.Add();
    // Without its "ID" prefix this identifier becomes the file name, followed by
    // "-procEventoNFe.pdf".
    ev.InfEvento.id = u("ID1101113519111234567800019555001000001234100001234501");
    ev.InfEvento.chNFe = kChave;
    ev.InfEvento.tpEvento = teCancelamento;
    ev.InfEvento.detEvento.xJust = u("PEDIDO CANCELADO PELO CLIENTE");
    ev.RetInfEvento.cStat = 135;
    ev.RetInfEvento.nProt = u("135190000000099");

    danfe.ImprimirEVENTOPDF(nullptr);
    const QString evento = dir.filePath(u("pdf/1101113519111234567800019555001000001234100001234501-procEventoNFe.pdf"));
    EXPECT_EQ(danfe.ArquivoPDF(), evento);
    // With no note loaded the variable must be absent, because the template shows the block of the
    // note's data depending on it. Once a note is loaded its value is "S".
    EXPECT_FALSE(danfe.FR().Variaveis().contains(u("PossuiNFe")));
    QString texto = paginasDoPdf(evento).join(u'\n');
    EXPECT_TRUE(texto.contains(u("PEDIDO CANCELADO PELO CLIENTE")));
    EXPECT_FALSE(texto.contains(u("NOTA FISCAL ELETRÔNICA - NF-e")));
    EXPECT_TRUE(infoPdf(evento).contains(QRegularExpression(u("Title:\\s+Eventos Nota Fiscal Eletrônica\n"))));
    const QStringList codigos = codigosPorPagina(evento, dir.path());
    ASSERT_EQ(codigos.size(), 1);
    // The barcode on the event page is the key of the note, not the identifier of the event.
    EXPECT_EQ(codigos[0], u("CODE-128:") + kChave);

    // with a loaded note the event print shows it
    componente.NotasFiscais().Add().NFe().Assign(nota(1));
    // Same event, same file name: the first PDF is replaced, and the text is read again from the
    // same path.
    danfe.ImprimirEVENTOPDF(nullptr);
    EXPECT_EQ(danfe.FR().Variaveis().value(u("PossuiNFe")), u("S"));
    texto = paginasDoPdf(evento).join(u'\n');
    EXPECT_TRUE(texto.contains(u("NOTA FISCAL ELETRÔNICA - NF-e")));
    EXPECT_TRUE(texto.contains(u("CLIENTE EXEMPLO S/A")));

    auto& ret = componente.InutNFe().RetInutNFe;
    // The name follows the same rule as the event's, with its own ending: the identifier without
    // "ID", then "-procInutNFe.pdf".
    ret.Id = u("ID351912345678000195550010000000100000000200");
    ret.CNPJ = u("12345678000195");
    ret.nNFIni = 100;
    ret.nNFFin = 200;
    ret.xJust = u("NUMERACAO PULADA POR FALHA DO SISTEMA");
    danfe.ImprimirINUTILIZACAOPDF(nullptr);
    const QString inutilizacao = dir.filePath(u("pdf/351912345678000195550010000000100000000200-procInutNFe.pdf"));
    EXPECT_EQ(danfe.ArquivoPDF(), inutilizacao);
    EXPECT_TRUE(paginasDoPdf(inutilizacao).join(u'\n').contains(u("NUMERACAO PULADA POR FALHA DO SISTEMA")));
    EXPECT_TRUE(infoPdf(inutilizacao).contains(QRegularExpression(u("Subject:\\s+Inutilização de Numeração\n"))));
}

// The status texts and boxes the note's data decides: billing, homologation and contingency.
TEST_F(DanfeFR, QuadrosEMensagensConformeANota) {
    // Every case starts from a note with an authorized protocol, so a different heading comes from
    // the emission type alone. In the FS-DA case the authorization heading has to disappear
    // although the protocol is there.
    const struct {
        const char* caso;
        TpcnTipoAmbiente amb;
        TpcnTipoEmissao emissao;
        bool fatura;
        QStringList tem, naoTem;
    } casos[] = {
        {"normal sem cobrança", taProducao, teNormal, false, {u("PROTOCOLO DE AUTORIZAÇÃO DE USO")},
         {u("FATURA"), u("DUPLICATAS"), u("HOMOLOGAÇÃO"), u("CÁLCULO DO ISSQN")}},
        {"com cobrança", taProducao, teNormal, true, {u("FATURA"), u("DUPLICATAS"), u("FAT-77"), u("001"), u("25/11/2019")}, {}},
        {"homologação", taHomologacao, teNormal, false, {u("NFe sem Valor Fiscal - HOMOLOGAÇÃO")}, {}},
        {"homologação em SVC", taHomologacao, teSVCAN, false,
         {u("NFe sem Valor Fiscal - HOMOLOGAÇÃO\nNFe em Contingência")}, {}},
        {"contingência DPEC", taProducao, teDPEC, false,
         {u("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL")}, {}},
        {"contingência FS-DA", taProducao, teFSDA, false,
         {u("DADOS DA NF-E"), u("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS")},
         {u("PROTOCOLO DE AUTORIZAÇÃO DE USO")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TNFe n = nota(2);
        n.Ide.tpAmb = c.amb;
        n.Ide.tpEmis = c.emissao;
        if (c.fatura) {
            n.Cobr.Fat.nFat = u("FAT-77");
            n.Cobr.Fat.vOrig = n.Cobr.Fat.vLiq = Moeda::de(20);
            auto& d = n.Cobr.Dup.Add();
            d.nDup = u("001");
            d.dVenc = DataHora(2019, 11, 25, 0, 0, 0);
            d.vDup = Moeda::de(20);
        }
        // Only the prepared document is examined, which keeps each drawn text whole. In a PDF,
        // pdftotext could break a long notice across lines and the search would miss it.
        ASSERT_TRUE(danfe.FR().PrepareReport(&n));
        const QString texto = textoDoDocumento(danfe.FR().frxReport());
        for (const QString& t : c.tem)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        for (const QString& t : c.naoTem)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
    }
}

// The roll DANFE of an NFC-e: the QR code carries the note's own text; contingency and tax boxes follow it.
TEST_F(DanfeFR, NfceComQrCodeDaNota) {
    // The key carries model 65 like the note itself, since the file name is built from it.
    TNFe n = nota(3, u("35191112345678000195650010000012341000012345"), 65);
    n.infNFeSupl.qrCode =
        u("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35191112345678000195650010000012341000012345|2|2|1|ABCDEF");
    n.infNFeSupl.urlChave = u("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    danfe.ImprimirDANFEPDF(&n);
    EXPECT_EQ(danfe.ArquivoPDF(), dir.filePath(u("pdf/35191112345678000195650010000012341000012345-nfe.pdf")));
    const QStringList codigos = codigosPorPagina(danfe.ArquivoPDF(), dir.path());
    ASSERT_EQ(codigos.size(), 1);
    // The decoded text must equal the note's own QR content character for character, separators
    // included, so the report may not rebuild or escape it.
    EXPECT_EQ(codigos[0], u("QR-Code:") + n.infNFeSupl.qrCode);
    QString texto = textoDoDocumento(danfe.FR().frxReport());
    EXPECT_TRUE(texto.contains(u("Consulte pela Chave de Acesso em")));
    EXPECT_FALSE(texto.contains(u("EMITIDA EM CONTINGÊNCIA")));
    EXPECT_FALSE(texto.contains(u("Tributos Totais Incidentes")));

    // The same note is changed and prepared again without exporting. Offline emission brings in
    // the contingency notice, and a tax total above zero brings in the tax line that was missing
    // before.
    n.Ide.tpEmis = teOffLine;
    n.Total.ICMSTot.vTotTrib = Moeda::de(3);
    ASSERT_TRUE(danfe.FR().PrepareReport(&n));
    texto = textoDoDocumento(danfe.FR().frxReport());
    EXPECT_TRUE(texto.contains(u("EMITIDA EM CONTINGÊNCIA")));
    EXPECT_TRUE(texto.contains(u("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ 3,00")));
}

// The rules the template once ran before printing, as the visibility of its named objects; the template here is
// the setting's own text.
TEST_F(DanfeFR, RegrasAntesDeImprimirNosObjetosNomeados) {
    // FastFile holds the template text itself here, which is accepted because it does not end in
    // ".fr3". Every named object prints its own word, so the output text lists exactly the objects
    // left visible.
    danfe.FastFile = u(R"(<relatorio>
      <banda tipo="titulo" altura="5" nome="PageHeader1"><texto x="0" y="0" largura="50" altura="5">CABECALHO</texto>
        <imagem nome="ImgLogo" x="60" y="0" largura="5" altura="5"/></banda>
      <banda tipo="titulo" altura="5" nome="ReportTitle1"><texto x="0" y="0" largura="50" altura="5">TITULO</texto></banda>
      <banda tipo="titulo" altura="5" nome="ChildContingenciaCabecalho"><texto x="0" y="0" largura="50" altura="5">CONTINGENCIA</texto></banda>
      <banda tipo="titulo" altura="5"><texto nome="Memo25" x="0" y="0" largura="50" altura="5">MEMO25</texto>
        <texto nome="ValorTributos" x="50" y="0" largura="50" altura="5">TRIBUTOS</texto></banda>
    </relatorio>)");
    // A simplified NF-e loses its page header when there is no logo. An NFC-e hides the title
    // without a logo, the contingency band in normal emission and the tax text when the total is
    // zero; the last case sets all three and everything returns.
    const struct {
        const char* caso;
        int modelo;
        TpcnTipoImpressao tpImp;
        TpcnTipoEmissao tpEmis;
        bool logo, tributos;
        const char* visiveis;
    } casos[] = {
        {"NF-e retrato", 55, tiRetrato, teNormal, false, false,
         "CABECALHO TITULO CONTINGENCIA MEMO25 TRIBUTOS"},
        {"NF-e simplificada sem logo", 55, tiSimplificado, teNormal, false, false, "TITULO CONTINGENCIA MEMO25 TRIBUTOS"},
        {"NF-e simplificada com logo", 55, tiSimplificado, teNormal, true, false,
         "CABECALHO TITULO CONTINGENCIA MEMO25 TRIBUTOS"},
        {"NFC-e normal sem logo", 65, tiNFCe, teNormal, false, false, "CABECALHO MEMO25"},
        {"NFC-e em contingência com tributos e logo", 65, tiNFCe, teOffLine, true, true,
         "CABECALHO TITULO CONTINGENCIA MEMO25 TRIBUTOS"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TNFe n = nota(1, kChave, c.modelo);
        n.Ide.tpImp = c.tpImp;
        n.Ide.tpEmis = c.tpEmis;
        n.infNFeSupl.urlChave = u("http://consulta");
        n.infNFeSupl.qrCode = u("http://qr");
        n.Total.ICMSTot.vTotTrib = Moeda::de(c.tributos ? 1 : 0);
        danfe.Logo = c.logo ? u("logo.png") : QString();
        ASSERT_TRUE(danfe.FR().PrepareReport(&n));
        // Comparing the whole text, not searching in it, also catches an object that should have
        // been hidden. The logo image has no text and does not appear in the list.
        EXPECT_EQ(textoDoDocumento(danfe.FR().frxReport()).replace(u'\n', u' '), u(c.visiveis));
    }
}

// Preview or printer with the owner's settings, through what the screens installed.
TEST_F(DanfeFR, VisualizacaoEImpressaoComAsOpcoesDoDono) {
    std::vector<platform::OpcoesSaida> recebidas;
    size_t paginas = 0;
    // The output handler is installed for the whole process and captures local variables by
    // reference, so it must be removed before this test ends.
    platform::definirSaida([&](const platform::Documento& d, const platform::OpcoesSaida& o) {
        recebidas.push_back(o);
        paginas = d.paginas.size();
    });
    const TNFe n = nota(1);
    danfe.ImprimirDANFE(&n);
    danfe.MostraPreview = false;
    danfe.Impressora = u("LASER-FISCAL");
    danfe.SetNumCopias(3);
    danfe.MostraSetup = true;
    danfe.ZoomModePadrao = zmPageWidth;
    // Only the system menu is left among the border icons, so minimizing and maximizing must both
    // reach the output as false. The first print, with the defaults, asks for a maximized preview.
    danfe.BorderIcon = {biSystemMenu};
    danfe.ImprimirDANFE(&n);
    // Done before the assertions, because a failed ASSERT returns at once and would leave a
    // handler pointing at variables that no longer exist.
    platform::definirSaida({});
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_TRUE(recebidas[0].visualizar);
    EXPECT_TRUE(recebidas[0].maximizar);
    EXPECT_EQ(paginas, 1u);
    const auto& o = recebidas[1];
    EXPECT_FALSE(o.visualizar);
    EXPECT_EQ(o.impressora, u("LASER-FISCAL"));
    EXPECT_EQ(o.copias, 3);
    EXPECT_TRUE(o.dialogo);
    EXPECT_EQ(o.zoom, platform::ZoomVisualizacao::LarguraPagina);
    EXPECT_FALSE(o.minimizar);
    EXPECT_FALSE(o.maximizar);
}

// The accessors hand out one pair of components per module, already linked to each other, and a
// second call returns the same object instead of a new one.
TEST(DanfeFRModulo, ComponenteDoModuloComOsValoresDoSistemaELigadoNosDoisSentidos) {
    core::Tfrmmodulo modulo;
    TDUVoNFeDANFEFR& danfe = DUVoNFeDANFEFR1(modulo);
    TDUVoNFe& nfe = DUVoNFe1(modulo);
    EXPECT_EQ(danfe.DUVoNFe(), &nfe);
    EXPECT_EQ(nfe.DANFE, &danfe);
    EXPECT_EQ(&danfe, &DUVoNFeDANFEFR1(modulo));
    EXPECT_EQ(danfe.FastFile, u("C:\\Ombrisa\\Server\\danfe\\DANFE.fr3"));
    EXPECT_EQ(danfe.Sistema, u("Ombri"));
    EXPECT_EQ(danfe.EspessuraBorda, 1);
    EXPECT_FALSE(danfe.ExpandirDadosAdicionaisAuto);
    EXPECT_EQ(danfe.TipoDANFE, tiSemGeracao);
    // In centimetres; the margin test above sees this setting as 5.1 on an NF-e page.
    EXPECT_DOUBLE_EQ(danfe.MargemDireita, 0.51);
    // The configured folder is a Windows path and is read back in its mapped form. It is cleaned
    // before comparing, so a trailing separator makes no difference.
    EXPECT_EQ(QDir::cleanPath(danfe.PathPDF()), platform::mapearCaminho(u("C:\\Ombrisa\\Server\\PDF\\")));
}

}  // namespace
