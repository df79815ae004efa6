// The slip printer over our report engine.
#include "boleto/impressao_fr.h"

#include "core/dialogos.h"
#include "core/indisponivel.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace boleto {

namespace {

// A static inside a function is created on first use, so the screens can install their output
// whatever the start-up order. It stays empty until then, and all printers share it.
FuncaoSaidaTela& saidaTela() {
    static FuncaoSaidaTela f;
    return f;
}

// An invalid date becomes a variant without a value, so that the template receives an empty field
// and not a meaningless date.
QVariant data(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant dataHora(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Creates a dataset with its field names and no rows. Rows carry values only, so each must list
// them in the order of campos.
platform::Dataset tabela(const QString& nome, QStringList campos) {
    platform::Dataset ds;
    ds.nome = nome;
    ds.campos = std::move(campos);
    return ds;
}

const QStringList kLogos{QStringLiteral("Logo_1"), QStringLiteral("Logo_2"), QStringLiteral("Logo_3")};

}  // namespace

// Replaces the function installed before. An empty one takes the output away again, and Imprimir
// then reports the function as unavailable.
void definirSaidaTela(FuncaoSaidaTela f) { saidaTela() = std::move(f); }

// Builds one row each for the bank and the issuer and one row per title. Names and values are
// paired by position, so a new field must go into the same place in both lists, or the fields
// after it would show their neighbours' values.
platform::Dados datasetsBoleto(const DadosBoleto& d) {
    platform::Dados dados;
    auto banco = tabela(QStringLiteral("Banco"), {QStringLiteral("Numero"), QStringLiteral("Digito"),
                                                  QStringLiteral("Nome"), QStringLiteral("DirLogo"),
                                                  QStringLiteral("OrientacoesBanco")});
    const LinhaBanco& b = d.Banco;
    banco.linhas.push_back({b.Numero, b.Digito, b.Nome, b.DirLogo, b.OrientacoesBanco});
    dados.definir(std::move(banco));

    auto cedente = tabela(QStringLiteral("Cedente"),
                          {"Nome", "CodigoCedente", "CodigoTransmissao", "Agencia", "AgenciaDigito", "Conta",
                           "ContaDigito", "Modalidade", "Convenio", "ResponEmissao", "CNPJCPF", "TipoInscricao",
                           "Logradouro", "NumeroRes", "Complemento", "Bairro", "Cidade", "UF", "CEP", "Telefone"});
    const LinhaCedente& c = d.Cedente;
    cedente.linhas.push_back({c.Nome, c.CodigoCedente, c.CodigoTransmissao, c.Agencia, c.AgenciaDigito, c.Conta,
                              c.ContaDigito, c.Modalidade, c.Convenio, c.ResponEmissao, c.CNPJCPF, c.TipoInscricao,
                              c.Logradouro, c.NumeroRes, c.Complemento, c.Bairro, c.Cidade, c.UF, c.CEP, c.Telefone});
    dados.definir(std::move(cedente));

    auto titulo = tabela(
        QStringLiteral("Titulo"),
        {"NossoNum", "CodCedente", "CodBarras", "LinhaDigitavel", "TipoDoc", "Vencimento", "DataDocumento",
         "NumeroDocumento", "TotalParcelas", "Parcela", "EspecieDoc", "EspecieMod", "Aceite", "DataProcessamento",
         "NossoNumero", "Carteira", "ValorDocumento", "LocalPagamento", "ValorMoraJuros", "ValorDesconto",
         "ValorAbatimento", "DataMoraJuros", "DataDesconto", "DataAbatimento", "DataProtesto", "PercentualMulta",
         "Mensagem", "OcorrenciaOriginal", "Instrucao1", "Instrucao2", "TextoLivre", "Asbace", "Sacado_NomeSacado",
         "Sacado_CNPJCPF", "Sacado_Logradouro", "Sacado_Complemento", "Sacado_Numero", "Sacado_Bairro",
         "Sacado_Cidade", "Sacado_UF", "Sacado_CEP", "Sacado_Avalista", "Sacado_Avalista_CNPJCPF", "Sacado_Fone",
         "AceiteTexto"});
    // The values follow the name list above to its end. The last, AceiteTexto, has no member in
    // LinhaTitulo and is derived here: atSim gives "S", any other value "N".
    for (const LinhaTitulo& t : d.Titulo)
        titulo.linhas.push_back(
            {t.NossoNum, t.CodCedente, t.CodBarras, t.LinhaDigitavel, t.TipoDoc, data(t.Vencimento),
             data(t.DataDocumento), t.NumeroDocumento, t.TotalParcelas, t.Parcela, t.EspecieDoc, t.EspecieMod,
             // the report engine formats numbers, and knows no money type: the amounts leave as doubles here
             t.Aceite, dataHora(t.DataProcessamento), t.NossoNumero, t.Carteira, t.ValorDocumento.toDouble(),
             t.LocalPagamento, t.ValorMoraJuros.toDouble(), t.ValorDesconto.toDouble(),
             t.ValorAbatimento.toDouble(), data(t.DataMoraJuros), data(t.DataDesconto),
             data(t.DataAbatimento), data(t.DataProtesto), t.PercentualMulta, t.Mensagem, t.OcorrenciaOriginal,
             t.Instrucao1, t.Instrucao2, t.TextoLivre, t.Asbace, t.Sacado_NomeSacado, t.Sacado_CNPJCPF,
             t.Sacado_Logradouro, t.Sacado_Complemento, t.Sacado_Numero, t.Sacado_Bairro, t.Sacado_Cidade,
             t.Sacado_UF, t.Sacado_CEP, t.Sacado_Avalista, t.Sacado_Avalista_CNPJCPF, t.Sacado_Fone,
             // the slip's box shows the letter; the template has no conditionals
             t.Aceite == atSim ? QStringLiteral("S") : QStringLiteral("N")});
    dados.definir(std::move(titulo));
    return dados;
}

// Reopens the finished PDF in memory, sets its properties, encrypts it if asked and writes it out
// again. Standard exceptions, qpdf's among them, leave as Erro, so callers deal with one kind of
// refusal.
QByteArray finalizarPdf(const QByteArray& pdf, const QString& autor, const QString& senha) {
    try {
        QPDF q;
        // qpdf reads from this memory without copying it, so pdf must stay alive and unchanged
        // until the writer has finished.
        q.processMemoryFile("boleto", pdf.constData(), size_t(pdf.size()));
        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        // A PDF may come without an information dictionary. The new one is made an indirect object
        // because the PDF format wants the trailer to refer to it that way.
        if (!info.isDictionary()) {
            info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        // qpdf takes its strings as UTF-8, which toStdString delivers, so accented names survive.
        const std::string a = autor.toStdString(), boleto = "Boleto";
        for (const char* chave : {"/Author", "/Creator", "/Producer"})
            info.replaceKey(chave, QPDFObjectHandle::newUnicodeString(a));
        for (const char* chave : {"/Title", "/Subject", "/Keywords"})
            info.replaceKey(chave, QPDFObjectHandle::newUnicodeString(boleto));
        QPDFWriter w(q);
        w.setOutputMemory();
        if (!senha.isEmpty()) {
            // Each draw gives 0 to 25, which becomes a letter from 'a' to 'z', 32 in all. An owner
            // password left empty or fixed would let others lift the restrictions set below.
            QByteArray dono(32, '\0');
            for (char& ch : dono)
                ch = char('a' + QRandomGenerator::system()->bounded(26));
            // The six false values refuse accessibility extraction, copying, assembly, annotation,
            // form filling and other changes; qpdf_r3p_full allows printing at full quality, and
            // the last true encrypts the metadata too. This revision expects passwords in UTF-8.
            w.setR6EncryptionParameters(senha.toUtf8().constData(), dono.constData(), false, false, false, false,
                                        false, false, qpdf_r3p_full, true);
        }
        w.write();
        // The buffer exists only after write(). The returned array copies its bytes, because the
        // buffer is released on leaving.
        const auto buffer = w.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Não foi possível gravar o PDF: ") + QString::fromUtf8(e.what()));
    }
}

// Gives null where montarDados would throw. The pointer belongs to the list and is valid only
// while that title stays in it.
const TDUVoTitulo* TDUVoBoletoFCFR::Titulo() const {
    if (!DUVoBoleto() || DUVoBoleto()->ListadeBoletos.Count() == 0)
        return nullptr;
    return &DUVoBoleto()->ListadeBoletos[0];
}

platform::Modelo TDUVoBoletoFCFR::CarregarModelo() {
    const QString valor = FastReportFile.trimmed();
    if (valor.isEmpty())
        throw EDUVoBoletoFCFR(QStringLiteral("Caminho ou o arquivo de impressão do boleto não assinalado."));
    platform::Modelo modelo;
    try {
        // The setting counts as a file name when ".fr3" appears anywhere in it, in upper or lower
        // case; otherwise the text itself is parsed as the template.
        if (valor.toUpper().contains(QStringLiteral(".FR3"))) {
            const QString arquivo = platform::caminhoModelo(valor);
            if (!QFile::exists(arquivo))
                throw EDUVoBoletoFCFR(
                    QStringLiteral("Caminho do arquivo de impressão do boleto \"%1\" inválido.").arg(FastReportFile));
            modelo = platform::carregarModelo(arquivo);
        } else {
            // The setting holds the template itself; templates are data only, nothing in them runs.
            modelo = platform::lerModelo(valor.toUtf8());
        }
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }

    // The logo is fetched once, at the first matching picture, and shared by the others; a
    // template without those pictures asks for none. OnObterLogo takes precedence over the file.
    QImage logo;
    bool carregado = false;
    for (auto& banda : modelo.bandas)
        for (auto& o : banda.objetos) {
            if (o.tipo != platform::TipoObjeto::Imagem || !kLogos.contains(o.nome, Qt::CaseInsensitive))
                continue;
            if (!carregado) {
                carregado = true;
                const int numero = DUVoBoleto() ? DUVoBoleto()->Banco.Numero() : 0;
                if (OnObterLogo)
                    OnObterLogo(logo, numero);
                else if (QFile::exists(ArquivoLogo()))
                    logo.load(ArquivoLogo());  // a logo that cannot be read prints as none
            }
            // Assigned even when no logo was found, so an empty image replaces whatever the
            // template had there.
            o.imagem = logo;
        }
    return modelo;
}

// The data comes first, so a missing component or an empty list is reported before the template is
// opened.
platform::Documento TDUVoBoletoFCFR::Preparar() {
    const DadosBoleto d = montarDados();
    const platform::Modelo modelo = CarregarModelo();
    try {
        return platform::montar(modelo, datasetsBoleto(d));
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }
}

// Lays the slips out before any dialog, so errors in data or template show up before the user is
// asked anything. The filter then decides between a PDF file and the installed screen output.
void TDUVoBoletoFCFR::Imprimir() {
    const platform::Documento doc = Preparar();
    if (Filtro == fiPDF) {
        // In ModoThread no dialog is opened: the PDF goes straight to the name already set, and
        // the printer dialog is switched off further down.
        if (MostrarSetup && !ModoThread) {
            const auto escolhido = core::dialogos().escolherArquivo(
                QStringLiteral("Exportar PDF"), QStringLiteral("PDF (*.pdf)"), true, NomeArquivoCompleto());
            // A cancelled dialog ends the export with nothing written.
            if (!escolhido)
                return;
            // setNomeArquivo drops the kept full name, so gerarPdf picks up the choice, which also
            // remains for the next printing. An unchanged choice leaves the setting as it was
            // entered.
            if (*escolhido != NomeArquivoCompleto())
                setNomeArquivo(*escolhido);
        }
        gerarPdf(doc);
        return;
    }
    if (!saidaTela()) {
        core::funcaoIndisponivel();
        return;
    }
    SaidaTela s;
    s.preview = MostrarPreview;
    s.setup = MostrarSetup && !ModoThread;
    s.copias = NumCopias();
    s.impressora = Impressora;
    s.arquivo = NomeArquivoCompleto();
    saidaTela()(doc, s);
}

void TDUVoBoletoFCFR::gerarPdf(const platform::Documento& doc) {
    const QString arquivo = NomeArquivoCompleto();
    platform::PropriedadesPdf propriedades;
    propriedades.titulo = QStringLiteral("Boleto");
    QByteArray pdf;
    try {
        pdf = platform::gerarPdf(doc, propriedades);
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }
    // SoftwareHouse goes into the author, creator and producer properties; an empty PdfSenha skips
    // the encryption.
    const QByteArray bytes = finalizarPdf(pdf, SoftwareHouse, PdfSenha);
    // Replaces an existing file of that name whole, or leaves it as it was.
    QSaveFile f(arquivo);
    // The order matters: only commit() puts the new file in place, and it is reached only after
    // the open and a complete write have succeeded.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o PDF: %1 (%2)").arg(arquivo, f.errorString()));
}

}  // namespace boleto
