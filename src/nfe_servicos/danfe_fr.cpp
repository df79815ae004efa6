/*
 * Turns a note, an event set or a disablement answer into a laid-out document, then shows, prints
 * or writes it as a PDF. Each route loads its template first, fills the shared datasets, has the
 * report engine lay them out into one prepared document, and hands that to the output hook or the
 * PDF writer. That document, the datasets and the current note's pointer, model and Id live on
 * between calls, so every preparation overwrites the one before. Report engine errors leave here
 * as the module's own exception type. The outer component only forwards to the printing class and
 * copies back the path of the exported file.
 */
#include "nfe_servicos/danfe_fr.h"

#include "core/indisponivel.h"
#include "nfe/eventos.h"
#include "nfe/modelo.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/mensagens_inutilizacao.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nfe {

namespace {

// Reduces an Id to its digits for file names and the QR-code call: "NFe3512" gives "3512", and a
// text without digits gives an empty string.
QString digitos(const QString& s) {
    QString r;
    for (QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

// "Caminho do arquivo de impressão do DANFE" and its event and disablement forms.
QString inicioMensagem(int tipo) {
    // The number is the Tipo value that carregarModelo casts to int, so these cases must stay in
    // step with that enumeration; any value but 1 and 2 gets the DANFE wording.
    switch (tipo) {
    case 1: return QStringLiteral("Caminho do arquivo de impressão do EVENTO");
    case 2: return QStringLiteral("Caminho do arquivo de impressão de INUTILIZAÇÃO");
    default: return QStringLiteral("Caminho do arquivo de impressão do DANFE");
    }
}

// Decides whether a setting is a path or the template text itself. Case does not matter, but the
// last four characters must be exactly the extension: "a.fr3" is a path, while "a.fr3 " with a
// trailing blank is read as template text.
bool nomeDeArquivo(const QString& valor) {
    return valor.right(4).toUpper() == QStringLiteral(".FR3");
}

// Null when the owner carries no DANFE settings; the constructor then supplies a default settings
// object.
const TDUVoNFeDANFEClass* regrasDoDono(TDUVoComponent* dono) {
    return dynamic_cast<const TDUVoNFeDANFEClass*>(dono);
}

// A null owner also fails the cast, so it ends in the same exception as an owner of the wrong
// type.
TDUVoDFeDANFeReport* donoValido(TDUVoComponent* dono) {
    auto* r = dynamic_cast<TDUVoDFeDANFeReport*>(dono);
    if (!r)
        throw EDUVoNFeException(QStringLiteral("AOwner deve ser do tipo TDUVoDFeDANFeReport"));
    return r;
}

}  // namespace

// The dataset object is built on a reference to the settings, either the owner itself or
// regrasPadrao_, so whichever is used must outlive it. Members initialise in declaration order:
// regrasPadrao_ has to be declared before dados_, which dereferences it.
TDUVoNFeFRClass::TDUVoNFeFRClass(TDUVoComponent* AOwner)
    : owner_(donoValido(AOwner)),
      regrasPadrao_(regrasDoDono(AOwner) ? nullptr : std::make_unique<TDUVoNFeDANFEClass>()),
      dados_(regrasDoDono(AOwner) ? *regrasDoDono(AOwner) : *regrasPadrao_) {}

void TDUVoNFeFRClass::SetDataSetsToFrxReport() {
    // The eighteen datasets exist from the start, in the order the templates know them, and are the only ones a
    // template reaches: there is nothing to register.
}

void TDUVoNFeFRClass::CarregaDadosNFe(const TNFe& NFe) {
    dados_.CarregaDadosNFe(NFe);
}

// Events are read from the full NF-e component; when the owner has none, or one of another type,
// the dataset is left as it was.
void TDUVoNFeFRClass::CarregaDadosEventos() {
    auto* comp = dynamic_cast<TDUVoNFe*>(owner_->DUVoNFe());
    if (comp)
        dados_.CarregaDadosEventos(comp->EventoNFe());
}

// The note goes through documentoAtual, so one that has left the component's list since the last
// print is passed as null.
void TDUVoNFeFRClass::CarregaDadosInutilizacao() {
    auto* comp = dynamic_cast<TDUVoNFe*>(owner_->DUVoNFe());
    if (comp)
        dados_.CarregaDadosInutilizacao(comp->InutNFe().RetInutNFe, documentoAtual());
}

// valor is the setting and decides between path and inline text; arquivo is the file really
// opened. The two differ only for an NFC-e, whose template is found from the DANFE's path.
platform::Modelo TDUVoNFeFRClass::carregarModelo(Tipo tipo, const QString& valor, const QString& arquivo) const {
    const int t = int(tipo);
    if (valor.trimmed().isEmpty())
        throw EDUVoNFeDANFEFR(inicioMensagem(t) + QStringLiteral(" não assinalado."));
    try {
        // Any other text is the template itself; templates are data only, nothing in them runs.
        if (!nomeDeArquivo(valor))
            return platform::lerModelo(valor.toUtf8());
        // The path is mapped before it is tested, but the message quotes it as configured. A
        // folder fails isFile just as a missing file does.
        const QString caminho = platform::caminhoModelo(arquivo);
        if (!QFileInfo(caminho).isFile())
            throw EDUVoNFeDANFEFR(inicioMensagem(t) + QStringLiteral(" \"") + arquivo + QStringLiteral("\" inválido."));
        return platform::carregarModelo(caminho);
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }
}

platform::Modelo TDUVoNFeFRClass::modeloDoDocumento(const TNFe& NFe) const {
    // Inline template text serves every model, since it has no folder in which to look for a
    // sibling file.
    if (NFe.Ide.modelo != 65 || !nomeDeArquivo(FastFile))
        return carregarModelo(Tipo::DANFE, FastFile, FastFile);
    // The NFC-e's own template beside the DANFE's; the separator the setting uses is kept.
    QString pasta = FastFile;
    // Whichever separator comes last ends the folder. For "C:\danfe\DANFE.fr3" the last one is at
    // index 8, so left(9) keeps "C:\danfe\"; a bare "DANFE.fr3" gives -1 and an empty folder,
    // leaving just the NFC-e file name.
    const qsizetype barra = std::max(pasta.lastIndexOf(u'\\'), pasta.lastIndexOf(u'/'));
    pasta = barra >= 0 ? pasta.left(barra + 1) : QString();
    return carregarModelo(Tipo::DANFE, FastFile, pasta + kModeloNFCe);
}

// atual_ is a raw pointer left by the last preparation, so it is only compared by address with the
// notes still listed and not dereferenced here. A note the caller passed directly, outside the
// list, therefore yields null.
const TNFe* TDUVoNFeFRClass::documentoAtual() const {
    if (!atual_ || !owner_->DUVoNFe() || !owner_->DUVoNFe()->NotasNFe())
        return nullptr;
    TNotasFiscais& notas = *owner_->DUVoNFe()->NotasNFe();
    for (int i = 0; i < notas.Count(); ++i)
        if (&notas.Items(i).NFe() == atual_)
            return atual_;
    return nullptr;
}

// What the template's before-print script did, as the visibility of named objects and the QR-code data.
void TDUVoNFeFRClass::antesDeImprimir(platform::Modelo& modelo, const TNFe& NFe) {
    // Reads row 0 of the parameters, so the datasets must already be loaded for this note.
    const auto& params = dados_.Dataset(QStringLiteral("Parametros"));
    const bool temImagem = !params.valor(0, QStringLiteral("Imagem")).toString().isEmpty();
    // Shows or hides a logo band, with ImgLogo following it, by whether a logo is set. A template
    // without that band is left untouched, ImgLogo included.
    auto logoSegue = [&](const QString& banda) {
        platform::Banda* b = platform::acharBanda(modelo, banda);
        if (!b)
            return;
        platform::definirVisivel(modelo, banda, temImagem);
        if (platform::acharObjeto(modelo, QStringLiteral("ImgLogo")))
            platform::definirVisivel(modelo, QStringLiteral("ImgLogo"), temImagem);
    };
    // For model 55 only the simplified layout ties its header to the logo; other layouts keep the
    // header as the template has it.
    if (NFe.Ide.modelo == 55 && NFe.Ide.tpImp == tiSimplificado)
        logoSegue(QStringLiteral("PageHeader1"));
    if (NFe.Ide.modelo != 65)
        return;
    logoSegue(QStringLiteral("ReportTitle1"));

    // The QR code stored in the note wins; only a blank one is built from the note's fields. The
    // recipient's foreign Id, when present, takes the place of the CNPJ or CPF.
    QString qr = NFe.infNFeSupl.qrCode.trimmed();
    if (qr.isEmpty())
        if (auto* comp = dynamic_cast<TDUVoNFe*>(owner_->DUVoNFe())) {
            const QString doc = NFe.Dest.idEstrangeiro.isEmpty() ? NFe.Dest.CNPJCPF : NFe.Dest.idEstrangeiro;
            qr = comp->URLQRCode(NFe.Ide.cUF, NFe.Ide.tpAmb, digitos(NFe.infNFe.ID), doc, NFe.Ide.dEmi,
                                 NFe.Total.ICMSTot.vNF, NFe.Total.ICMSTot.vICMS, NFe.signature.DigestValue,
                                 NFe.infNFe.Versao());
        }
    // Matches by name prefix in any band, so "ImgQrCode1" and "imgqrcode" are both converted. The
    // content put in is finished data, hence literal.
    for (auto& banda : modelo.bandas)
        for (auto& o : banda.objetos)
            if (o.nome.startsWith(QStringLiteral("ImgQrCode"), Qt::CaseInsensitive)) {
                o.tipo = platform::TipoObjeto::CodigoBarras;
                o.simbologia = platform::Simbologia::QrCode;
                o.conteudo = qr;
                o.literal = true;
            }

    // Two separate tests follow: Memo25 depends on the contingency value in the parameters, while
    // the two child bands depend on the note's emission type.
    const bool contingencia = !params.valor(0, QStringLiteral("Contingencia_Valor")).toString().isEmpty();
    platform::definirVisivel(modelo, QStringLiteral("Memo25"), contingencia);
    // A missing or non-numeric total converts to 0, which hides the tax line.
    const auto& imposto = dados_.Dataset(QStringLiteral("CalculoImposto"));
    platform::definirVisivel(modelo, QStringLiteral("ValorTributos"),
                             imposto.valor(0, QStringLiteral("VTotTrib")).toDouble() > 0);
    const bool normal = NFe.Ide.tpEmis == teNormal;
    platform::definirVisivel(modelo, QStringLiteral("ChildContingenciaCabecalho"), !normal);
    platform::definirVisivel(modelo, QStringLiteral("ChildContingenciaIdentificacao"), !normal);
}

// The order matters: the template loads first, so a bad one leaves the current note unchanged; the
// datasets are filled before antesDeImprimir reads them; layout comes last, once visibility is
// settled. The template is loaded afresh for each note because antesDeImprimir alters it.
void TDUVoNFeFRClass::prepararNota(const TNFe& NFe, bool anexar) {
    platform::Modelo modelo = modeloDoDocumento(NFe);
    atual_ = &NFe;
    modeloAtual_ = NFe.Ide.modelo;
    idAtual_ = digitos(NFe.infNFe.ID);
    CarregaDadosNFe(NFe);
    antesDeImprimir(modelo, NFe);
    // Laid out into a local document, so a failure here leaves the pages prepared so far intact.
    platform::Documento doc;
    try {
        doc = platform::montar(modelo, dados_.Dados());
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }
    if (anexar)
        platform::anexar(preparado_, std::move(doc));
    else
        preparado_ = std::move(doc);
}

// The owner's margins over every prepared page; the engine's margins are millimetres and the owner's
// centimetres only for model 55 (the roll templates of model 65 take them as given).
void TDUVoNFeFRClass::aplicarMargens() {
    if (modeloAtual_ == 0)
        return;
    // A top margin of 0.8 becomes 8 mm for model 55 and stays 0.8 mm for the others.
    const double fator = modeloAtual_ == 55 ? 10 : 1;
    for (int i = 0; i < int(preparado_.paginas.size()); ++i) {
        // The margin list may be shorter than the page list; a page without an entry starts from
        // zero margins. An owner margin of zero or less means "not set" and keeps the page's own
        // value.
        QMarginsF m = i < int(preparado_.margens.size()) ? preparado_.margens[size_t(i)] : QMarginsF();
        if (owner_->MargemSuperior > 0)
            m.setTop(owner_->MargemSuperior * fator);
        if (owner_->MargemInferior > 0)
            m.setBottom(owner_->MargemInferior * fator);
        if (owner_->MargemEsquerda > 0)
            m.setLeft(owner_->MargemEsquerda * fator);
        if (owner_->MargemDireita > 0)
            m.setRight(owner_->MargemDireita * fator);
        platform::definirMargens(preparado_, i, m);
    }
}

// With a note, prepares just that one; with null, every note of the component joined into one
// document. False means the list was empty and there is nothing to output.
bool TDUVoNFeFRClass::PrepareReport(const TNFe* NFe) {
    SetDataSetsToFrxReport();
    // Stays false until the end, so an exception on the way cannot leave an earlier document
    // marked as ready. The check below discards its result, and needs the DANFE file to exist even
    // when only NFC-e notes, with their own template, are printed.
    temPreparado_ = false;
    // The template is checked before anything is read, also when the notes bring templates of their own.
    carregarModelo(Tipo::DANFE, FastFile, FastFile);
    bool resultado = false;
    if (NFe) {
        prepararNota(*NFe, false);
        resultado = true;
    } else {
        TDUVoDFe* comp = owner_->DUVoNFe();
        if (!comp || !comp->NotasNFe())
            throw EDUVoNFeDANFEFR(QStringLiteral("Propriedade DUVoNFe não assinalada."));
        TNotasFiscais& notas = *comp->NotasNFe();
        preparado_ = {};
        // The first note replaces the document and the later ones are appended, so three notes
        // give one document in list order.
        for (int i = 0; i < notas.Count(); ++i) {
            prepararNota(notas.Items(i).NFe(), i > 0);
            resultado = true;
        }
    }
    if (resultado)
        aplicarMargens();
    temPreparado_ = resultado;
    return resultado;
}

// Unlike the PDF route, this accepts a set without events: it is laid out with no event rows and
// still returns true.
bool TDUVoNFeFRClass::PrepareReportEvento() {
    SetDataSetsToFrxReport();
    temPreparado_ = false;
    const platform::Modelo modelo = carregarModelo(Tipo::Evento, FastFileEvento, FastFileEvento);
    TDUVoDFe* base = owner_->DUVoNFe();
    if (!base)
        throw EDUVoNFeDANFEFR(QStringLiteral("Propriedade DUVoNFe não assinalada."));
    auto* comp = dynamic_cast<TDUVoNFe*>(base);
    if (!comp)
        throw EDUVoNFeDANFEFR(QStringLiteral("Evento não foi assinalado."));
    CarregaDadosEventos();
    const auto& eventos = comp->EventoNFe().Evento;
    // Kept for the PDF file name; empty when the set has no events.
    idEvento_ = eventos.Count() > 0 ? eventos[0].InfEvento.id : QString();
    auto& variaveis = dados_.Dados().variaveis;
    // The variables survive from one print to the next, so the flag is removed first; otherwise an
    // event print without a note would inherit "S" from an earlier one.
    variaveis.remove(QStringLiteral("PossuiNFe"));
    if (comp->NotasFiscais().Count() > 0) {
        variaveis.insert(QStringLiteral("PossuiNFe"), QStringLiteral("S"));
        // Only the first note of the list feeds the document datasets, and it becomes the current
        // note.
        const TNFe& primeira = comp->NotasFiscais().Items(0).NFe();
        atual_ = &primeira;
        modeloAtual_ = primeira.Ide.modelo;
        idAtual_ = digitos(primeira.infNFe.ID);
        CarregaDadosNFe(primeira);
    }
    try {
        preparado_ = platform::montar(modelo, dados_.Dados());
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }
    temPreparado_ = true;
    return true;
}

bool TDUVoNFeFRClass::PrepareReportInutilizacao() {
    SetDataSetsToFrxReport();
    temPreparado_ = false;
    const platform::Modelo modelo =
        carregarModelo(Tipo::Inutilizacao, FastFileInutilizacao, FastFileInutilizacao);
    TDUVoDFe* base = owner_->DUVoNFe();
    if (!base)
        throw EDUVoNFeDANFEFR(QStringLiteral("Propriedade DUVoNFe não assinalada."));
    auto* comp = dynamic_cast<TDUVoNFe*>(base);
    // A disablement with no answer read has nothing to print (and would give a file named after no Id).
    if (!comp || digitos(comp->InutNFe().RetInutNFe.Id).isEmpty())
        throw EDUVoNFeDANFEFR(QStringLiteral("INUTILIZAÇÃO não foi assinalada."));
    // Only the digits are kept, as they name the PDF file; the test above ensures there is at
    // least one.
    idInutilizacao_ = digitos(comp->InutNFe().RetInutNFe.Id);
    CarregaDadosInutilizacao();
    try {
        preparado_ = platform::montar(modelo, dados_.Dados());
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }
    temPreparado_ = true;
    return true;
}

// A blank setting gives null here, where PrepareReport would throw. The pointer is to this
// object's own document, valid while the object lives and overwritten by the next preparation of
// any kind.
const platform::Documento* TDUVoNFeFRClass::GetPreparedReport() {
    return !FastFile.trimmed().isEmpty() && PrepareReport(nullptr) ? &preparado_ : nullptr;
}

// Shares the same document, so a pointer obtained earlier for the DANFE shows the event pages
// after this call.
const platform::Documento* TDUVoNFeFRClass::GetPreparedReportEvento() {
    return !FastFileEvento.trimmed().isEmpty() && PrepareReportEvento() ? &preparado_ : nullptr;
}

const platform::Documento* TDUVoNFeFRClass::GetPreparedReportInutilizacao() {
    return !FastFileInutilizacao.trimmed().isEmpty() && PrepareReportInutilizacao() ? &preparado_ : nullptr;
}

platform::OpcoesSaida TDUVoNFeFRClass::opcoesSaida() const {
    platform::OpcoesSaida o;
    o.visualizar = owner_->MostraPreview;
    o.dialogo = owner_->MostraSetup;
    o.copias = owner_->NumCopias();
    o.impressora = owner_->Impressora;
    o.titulo = owner_->NomeDocumento;
    o.legendasBotoes = ExibeCaptionButton;
    // zmDefault assigns nothing and leaves the output options' own default zoom.
    switch (ZoomModePadrao) {
    case zmWholePage: o.zoom = platform::ZoomVisualizacao::PaginaInteira; break;
    case zmPageWidth: o.zoom = platform::ZoomVisualizacao::LarguraPagina; break;
    case zmManyPages: o.zoom = platform::ZoomVisualizacao::VariasPaginas; break;
    case zmDefault: break;
    }
    o.menuSistema = BorderIcon.count(biSystemMenu) > 0;
    o.minimizar = BorderIcon.count(biMinimize) > 0;
    o.maximizar = BorderIcon.count(biMaximize) > 0;
    return o;
}

void TDUVoNFeFRClass::mostrarOuImprimir() {
    // The output is a replaceable hook; when none is installed, the feature is reported as
    // unavailable and the prepared document is kept.
    const auto& saida = platform::saida();
    if (!saida) {
        core::funcaoIndisponivel();
        return;
    }
    try {
        saida(preparado_, opcoesSaida());
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }
}

// An empty note list ends quietly, without opening any output; a missing template or component
// throws instead.
void TDUVoNFeFRClass::ImprimirDANFE(const TNFe* NFe) {
    if (PrepareReport(NFe))
        mostrarOuImprimir();
}

// Takes the same route as the full print, with the same template setting.
void TDUVoNFeFRClass::ImprimirDANFEResumido(const TNFe* NFe) {
    ImprimirDANFE(NFe);
}

void TDUVoNFeFRClass::ImprimirEVENTO() {
    if (PrepareReportEvento())
        mostrarOuImprimir();
}

void TDUVoNFeFRClass::ImprimirINUTILIZACAO() {
    if (PrepareReportInutilizacao())
        mostrarOuImprimir();
}

// Writes the document already prepared, so a PrepareReport call must come first.
void TDUVoNFeFRClass::exportar(const QString& nome, const QString& titulo) {
    propriedades_ = {};
    propriedades_.autor = propriedades_.criador = propriedades_.produtor = owner_->Sistema;
    propriedades_.titulo = propriedades_.assunto = propriedades_.palavrasChave = titulo;
    const QString pasta = platform::mapearCaminho(owner_->PathPDF());
    const QString arquivo = QDir(pasta).filePath(nome);
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // throws.
    if (!QDir().mkpath(pasta))
        throw Erro(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
    try {
        platform::gravarPdf(preparado_, arquivo, propriedades_);
    } catch (const platform::ErroRelatorio& e) {
        throw Erro(e.texto());
    }
    // Recorded only after the file is written, so a failed export leaves the path empty, as the
    // callers cleared it.
    arquivoExportado_ = arquivo;
}

void TDUVoNFeFRClass::ImprimirDANFEPDF(const TNFe* NFe) {
    arquivoExportado_.clear();
    if (!PrepareReport(NFe))
        return;
    // Named after the digits of the note's Id, "NFe3512" giving "3512-nfe.pdf"; with several
    // notes, the last one prepared names the file.
    exportar(idAtual_ + QStringLiteral("-nfe.pdf"), QStringLiteral("Nota Fiscal Eletrônica"));
}

void TDUVoNFeFRClass::ImprimirEVENTOPDF() {
    arquivoExportado_.clear();
    if (!PrepareReportEvento())
        return;
    // The file is named after the first event: with none there is nothing to name it after.
    if (idEvento_.isEmpty())
        throw EDUVoNFeDANFEFR(QStringLiteral("Evento não foi assinalado."));
    QString id = idEvento_;
    // Only the first "ID", in any case, is cut out; the rest stays as it is rather than being
    // reduced to digits. "ID123" gives "123-procEventoNFe.pdf".
    const qsizetype pos = id.indexOf(QStringLiteral("ID"), 0, Qt::CaseInsensitive);
    if (pos >= 0)
        id.remove(pos, 2);
    exportar(id + QStringLiteral("-procEventoNFe.pdf"), QStringLiteral("Eventos Nota Fiscal Eletrônica"));
}

void TDUVoNFeFRClass::ImprimirINUTILIZACAOPDF() {
    arquivoExportado_.clear();
    if (!PrepareReportInutilizacao())
        return;
    // idInutilizacao_ cannot be empty here, because the preparation throws when the answer's Id
    // has no digits.
    exportar(idInutilizacao_ + QStringLiteral("-procInutNFe.pdf"), QStringLiteral("Inutilização de Numeração"));
}

// The public settings are bound to the fields of fr_, so a value assigned on this component is
// what the printing class reads, with no copying before a print. fr_ must therefore be initialised
// before them.
TDUVoNFeDANFEFR::TDUVoNFeDANFEFR()
    : fr_(std::make_unique<TDUVoNFeFRClass>(this)), FastFile(fr_->FastFile), FastFileEvento(fr_->FastFileEvento), FastFileInutilizacao(fr_->FastFileInutilizacao),
      IncorporarBackgroundPdf(fr_->IncorporarBackgroundPdf), IncorporarFontesPdf(fr_->IncorporarFontesPdf),
      OtimizaImpressaoPdf(fr_->OtimizaImpressaoPdf), PrintMode(fr_->PrintMode), PrintOnSheet(fr_->PrintOnSheet),
      BorderIcon(fr_->BorderIcon), ExibeCaptionButton(fr_->ExibeCaptionButton),
      ZoomModePadrao(fr_->ZoomModePadrao) {
    MarcaDaguaMSG.clear();
    ExpandirDadosAdicionaisAuto = false;
}

TDUVoNFeDANFEFR::~TDUVoNFeDANFEFR() = default;

void TDUVoNFeDANFEFR::ImprimirDANFE(const TNFe* NFe) {
    fr_->ImprimirDANFE(NFe);
}

void TDUVoNFeDANFEFR::ImprimirDANFEResumido(const TNFe* NFe) {
    fr_->ImprimirDANFEResumido(NFe);
}

void TDUVoNFeDANFEFR::ImprimirDANFEPDF(const TNFe* NFe) {
    // Cleared before the call, so an exception leaves no path from an earlier export.
    arquivoPDF_.clear();
    fr_->ImprimirDANFEPDF(NFe);
    arquivoPDF_ = fr_->ArquivoExportado();
}

// The note argument is ignored: events, and any note printed with them, come from the component.
void TDUVoNFeDANFEFR::ImprimirEVENTO(const TNFe*) {
    fr_->ImprimirEVENTO();
}

void TDUVoNFeDANFEFR::ImprimirEVENTOPDF(const TNFe*) {
    arquivoPDF_.clear();
    fr_->ImprimirEVENTOPDF();
    arquivoPDF_ = fr_->ArquivoExportado();
}

// The argument is ignored here too; the disablement answer is read from the component.
void TDUVoNFeDANFEFR::ImprimirINUTILIZACAO(const TNFe*) {
    fr_->ImprimirINUTILIZACAO();
}

void TDUVoNFeDANFEFR::ImprimirINUTILIZACAOPDF(const TNFe*) {
    arquivoPDF_.clear();
    fr_->ImprimirINUTILIZACAOPDF();
    arquivoPDF_ = fr_->ArquivoExportado();
}

// The general settings go first, so the values below prevail where both set the same field. As
// FastFile is a path, NFC-e notes will look for their template in that same folder.
void ConfigurarDANFEFRComoNoSistema(TDUVoNFeDANFEFR& danfe) {
    ConfigurarDANFEComoNoSistema(danfe);
    danfe.FastFile = QStringLiteral("C:\\Ombrisa\\Server\\danfe\\DANFE.fr3");
    danfe.EspessuraBorda = 1;
    danfe.ExpandirDadosAdicionaisAuto = false;
    danfe.BorderIcon = {biSystemMenu, biMinimize, biMaximize};
}

}  // namespace nfe
