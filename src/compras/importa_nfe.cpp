// Reading a supplier's NF-e file for the purchase import.
#include "compras/importa_nfe.h"

#include "compras/manifestacao.h"
#include "compras/nota_entrada.h"
#include "cadastros/fornecedor.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/documentos.h"
#include "nfe/documentos.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_recepcao.h"
#include "produtos/produto.h"

#include <QFile>
#include <algorithm>
#include <initializer_list>
#include <QXmlStreamReader>

namespace compras {

namespace {

const QString kInvalido = QStringLiteral("XML inválido! Verifique. ");

[[noreturn]] void recusar(const QString& motivo) { throw Recusa(kInvalido + motivo, {}, QStringLiteral("Erro")); }

// What a well-formed file holds when its root is not a note: the documents a supplier's folder or the
// distribution service commonly hands over instead.
QString oQueHa(const QString& raiz) {
    static const QStringList eventos{QStringLiteral("procEventoNFe"), QStringLiteral("evento"),
                                     QStringLiteral("envEvento"), QStringLiteral("retEnvEvento"),
                                     QStringLiteral("retEvento")};
    static const QStringList resumos{QStringLiteral("resNFe"), QStringLiteral("resEvento"),
                                     QStringLiteral("retDistDFeInt")};
    if (eventos.contains(raiz))
        return QStringLiteral("um evento de NF-e");
    if (resumos.contains(raiz))
        return QStringLiteral("um resumo da distribuição de documentos");
    if (raiz == QLatin1String("cteProc") || raiz == QLatin1String("CTe"))
        return QStringLiteral("um CT-e");
    if (raiz.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("uma página HTML");
    return QStringLiteral("o elemento <%1>").arg(raiz);
}

// Checks the first document of the file is whole, well-formed XML whose root is a note, and answers its text:
// only the first note of a file is imported, so what follows it is never read. A DTD is refused outright: a
// note never has one, and entities declared there must not be expanded from a supplier's file.
QString primeiroDocumento(const QString& texto) {
    const QString inicio = texto.trimmed().left(15).toLower();
    if (inicio.isEmpty())
        recusar(QStringLiteral("O arquivo está vazio."));
    if (inicio.startsWith(QLatin1String("<!doctype html")) || inicio.startsWith(QLatin1String("<html")))
        recusar(QStringLiteral("O arquivo não contém uma NF-e: contém uma página HTML."));
    QXmlStreamReader xml(texto);
    QString raiz;
    qint64 fim = -1;
    int abertos = 0;
    while (fim < 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            recusar(QStringLiteral("O arquivo declara um DTD, que uma NF-e não tem."));
        case QXmlStreamReader::StartElement:
            if (raiz.isEmpty())
                raiz = xml.name().toString();
            ++abertos;
            break;
        case QXmlStreamReader::EndElement:
            if (--abertos == 0)
                fim = xml.characterOffset();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            recusar(QStringLiteral("O arquivo está incompleto (termina na linha %1).").arg(xml.lineNumber()));
        recusar(QStringLiteral("Linha %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
    }
    if (raiz.isEmpty())
        recusar(QStringLiteral("O arquivo não contém nenhum elemento XML."));
    if (raiz != QLatin1String("nfeProc") && raiz != QLatin1String("NFe") && raiz != QLatin1String("procNFe"))
        recusar(QStringLiteral("O arquivo não contém uma NF-e: contém %1.").arg(oQueHa(raiz)));
    return texto.left(fim);
}

QString dataTexto(const nfe::DataHora& d) {
    if (d.dataZero())
        return QStringLiteral("  /  /    ");
    return d.data().toString(QStringLiteral("dd/MM/yyyy"));
}

QString numero(int n) { return QString::number(n); }

bool temDigito(const QString& t) {
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

// The code itself when it is a GTIN with a right check digit, else empty.
QString CodBarrasValido(const QString& cod) { return nfe::GTINValido(cod) ? cod : QString(); }

// One product read by one column; statements kept prepared on the connection, since a note of hundreds of items
// looks each one up. The supplier's texts run up to 60 characters against narrower columns: the parameter is
// widened so a long one simply matches nothing instead of failing as a truncation. The first row by code is
// taken, ordered by an expression: ordering by the key itself makes the engine walk the whole key index.
constexpr int kLarguraTexto = 60;

bool lerProduto(db::Conexao& conexao, const char* coluna, const QString& valor, ProdutoCasado& r) {
    if (valor.size() > kLarguraTexto)
        return false;
    db::Consulta& q = conexao.preparada(QStringLiteral("select first 1 CODIGO, PRODUTO, CODBARRA, PRECOVENDA, "
                                                       "QTDE_EMBALAGEM from c000025 where %1 = cast(:V as varchar(60)) "
                                                       "order by CODIGO || ''")
                                            .arg(QLatin1String(coluna)));
    q.param(QStringLiteral("V"), valor);
    const bool achou = q.proxima();
    if (achou) {
        r.codigo = q.texto(QStringLiteral("CODIGO"));
        r.nome = q.texto(QStringLiteral("PRODUTO"));
        r.codbarra = q.texto(QStringLiteral("CODBARRA"));
        r.precoVenda = q.moeda(QStringLiteral("PRECOVENDA"));
        const double embalagem = q.real(QStringLiteral("QTDE_EMBALAGEM"));
        r.fracao = embalagem > 0 ? embalagem : 1;
    }
    q.fechar();
    return achou;
}

std::optional<QString> produtoDaReferencia(db::Conexao& conexao, const QString& codfornecedor,
                                           const QString& referencia) {
    if (referencia.size() > kLarguraTexto)
        return std::nullopt;
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "select first 1 CODPRODUTO from FORNECEDOR_CODIGO where CODFORNECEDOR = :F and "
        "CODIGO = cast(:C as varchar(60)) order by CODPRODUTO || ''"));
    q.param(QStringLiteral("F"), codfornecedor).param(QStringLiteral("C"), referencia);
    std::optional<QString> r;
    if (q.proxima())
        r = q.texto(QStringLiteral("CODPRODUTO"));
    q.fechar();
    return r;
}

}  // namespace

QString cnpjMascarado(const QString& cnpjcpf) {
    const QString doc = cnpjcpf.trimmed();
    // A CPF issuer gets the CPF form the supplier registration stores, so a supplier typed by hand is found;
    // the CNPJ mask would leave it with blanks in the middle.
    if (doc.size() == 11)
        return core::formatarMascara(doc, QStringLiteral("999.999.999-99"));
    return core::formatarMascara(core::caracteresCnpj(doc), QStringLiteral("99.999.999/9999-99"));
}

NotaImportada lerNotaFornecedor(const QByteArray& conteudo) {
    const QString texto = nfe::TNotasFiscais::DecodificarXML(conteudo);
    const QString documento = primeiroDocumento(texto);

    nfe::TDUVoNFe componente;
    auto& notas = componente.NotasFiscais();
    try {
        if (!notas.LoadFromString(documento))
            recusar(QStringLiteral("O arquivo não contém uma NF-e."));
    } catch (const Recusa&) {
        throw;
    } catch (const std::exception& e) {
        recusar(QString::fromUtf8(e.what()));
    }

    // Only the first note of a file is imported.
    auto& lida = notas[0];
    NotaImportada r;
    r.nfe = lida.NFe();
    r.avisos = lida.NFeR().Avisos;
    const nfe::TNFe& n = r.nfe;
    r.temProtocolo = !n.procNFe.nProt.trimmed().isEmpty() || !n.procNFe.chNFe.trimmed().isEmpty();
    r.assinada = !n.signature.DigestValue.trimmed().isEmpty() || !n.signature.SignatureValue.trimmed().isEmpty();
    if (r.assinada && !lida.VerificarAssinatura()) {
        r.erroAssinatura = lida.ErroValidacao().section(QStringLiteral("\r\n"), 1).trimmed();
        if (r.erroAssinatura.isEmpty())
            r.erroAssinatura = QStringLiteral("assinatura inválida");
    }
    r.chave = n.infNFe.ID.mid(3);
    r.natureza = n.Ide.natOp;
    r.numero = core::zerarcodigo(numero(n.Ide.nNF), 6);
    r.serie = numero(n.Ide.serie);
    r.modelo = numero(n.Ide.modelo);
    r.uf = numero(n.Ide.cUF);
    r.codMunicipio = numero(n.Ide.cMunFG);
    r.dv = numero(n.Ide.cDV);
    r.dataEmissao = dataTexto(n.Ide.dEmi);
    r.dataSaida = n.Ide.dSaiEnt.dataZero() ? r.dataEmissao : dataTexto(n.Ide.dSaiEnt);
    r.emitente = n.Emit.xNome;
    r.cnpjEmitente = cnpjMascarado(n.Emit.CNPJCPF);
    r.ufEmitente = n.Emit.EnderEmit.UF;
    r.municipioEmitente = numero(n.Emit.EnderEmit.cMun);
    r.destinatario = n.Dest.xNome;
    r.cnpjDestinatario = cnpjMascarado(n.Dest.CNPJCPF);
    r.ufDestinatario = n.Dest.EnderDest.UF;
    r.municipioDestinatario = numero(n.Dest.EnderDest.cMun);
    r.tipoNota = n.Ide.tpNF == nfe::tnSaida ? QStringLiteral("S") : QStringLiteral("E");
    // Layout 4.00 moved the payment indicator from ide to each payment: the first one says it there.
    auto indPag = n.Ide.indPag;
    if (n.infNFe.VersaoCentesimos() >= 400 && n.pag.Count() > 0)
        indPag = n.pag.Items(0).indPag;
    r.tipoVenda = indPag != nfe::ipVista ? QStringLiteral("P") : QStringLiteral("V");
    return r;
}

std::optional<QString> fornecedorDaNota(db::Conexao& conexao, const NotaImportada& nota) {
    if (auto f = cadastros::fornecedorPorDocumento(conexao, nota.cnpjEmitente))
        return f->CODIGO;
    return std::nullopt;
}

void recusarNotaJaImportada(db::Conexao& conexao, const NotaImportada& nota, const QString& codfornecedor) {
    // The key names one note whatever supplier code it was saved under; the number is checked per supplier, as
    // notes typed by hand carry no key.
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000087 where (NUMERO = :N and CODFORNECEDOR = :F) "
                                           "or nullif(trim(CHAVE), '') = :K"));
    q.param(QStringLiteral("N"), nota.numero.left(10))
        .param(QStringLiteral("F"), codfornecedor)
        .param(QStringLiteral("K"), nota.chave.trimmed().left(50));
    if (q.proxima())
        throw Recusa(QStringLiteral("Nota Fiscal Já Importada! Verifique!"), {}, QStringLiteral("Atenção"));
}

void recusarNotaCancelada(db::Conexao& conexao, const NotaImportada& nota) {
    const QString chave = nota.chave.trimmed();
    if (chave.isEmpty() || chave.size() > 44)
        return;
    db::Consulta q(conexao, QStringLiteral("select SIT_NF from NOTAS_MANIFESTACAO where CHAVE_NOTA = :K"));
    q.param(QStringLiteral("K"), chave);
    while (q.proxima()) {
        const QString situacao = q.texto(QStringLiteral("SIT_NF")).trimmed();
        if (situacao == kNotaCancelada)
            throw Recusa(QStringLiteral("Esta nota foi cancelada pelo emitente (consta assim nas notas destinadas à "
                                        "empresa) e não pode ser importada."),
                         {}, QStringLiteral("Erro"));
        if (situacao == kNotaDenegada)
            throw Recusa(QStringLiteral("Esta nota teve o uso denegado (consta assim nas notas destinadas à empresa) "
                                        "e não pode ser importada."),
                         {}, QStringLiteral("Erro"));
    }
}

void conferirAutorizacao(const NotaImportada& nota, nfe::TpcnTipoAmbiente ambienteEmpresa) {
    // A supplier's file is outside input: its protocol counts only when it is this note's, says the note was
    // authorised, and the note is what was signed and authorised, so a total or a quantity changed afterwards, a
    // cancelled or denied note, or a test note cannot become a purchase.
    const auto recusarNota = [](const QString& motivo) {
        throw Recusa(QStringLiteral("Esta nota não pode ser importada: ") + motivo, {}, QStringLiteral("Erro"));
    };
    const nfe::TNFe& n = nota.nfe;
    const auto& p = n.procNFe;
    if (ambienteEmpresa != nfe::taHomologacao &&
        (n.Ide.tpAmb == nfe::taHomologacao || (nota.temProtocolo && p.tpAmb == nfe::taHomologacao)))
        recusarNota(QStringLiteral("foi emitida em ambiente de homologação (SEM VALOR FISCAL)."));
    if (nota.temProtocolo) {
        if (p.chNFe.trimmed() != nota.chave)
            recusarNota(QStringLiteral("o protocolo de autorização é da chave %1, não da chave da nota %2.")
                            .arg(p.chNFe.trimmed(), nota.chave));
        if (p.cStat != 100 && p.cStat != 150)
            recusarNota(QStringLiteral("o protocolo não a autoriza (situação %1 - %2).")
                            .arg(QString::number(p.cStat), p.xMotivo.trimmed()));
        if (!nota.assinada)
            recusarNota(QStringLiteral("a assinatura digital do emitente não está no arquivo."));
    }
    if (nota.assinada && !nota.erroAssinatura.isEmpty())
        recusarNota(QStringLiteral("a assinatura digital não confere com o conteúdo (%1). A nota foi alterada depois "
                                   "de assinada.")
                        .arg(nota.erroAssinatura));
    if (nota.temProtocolo && p.digVal.trimmed() != n.signature.DigestValue.trimmed())
        recusarNota(QStringLiteral("o resumo do protocolo (digVal) não é o da assinatura da nota: o protocolo é de "
                                   "outro conteúdo."));
}

bool confirmarDestinoEAutorizacao(core::Dialogos& d, const NotaImportada& nota, const QString& cnpjEmpresa,
                                  nfe::TpcnTipoAmbiente ambienteEmpresa) {
    conferirAutorizacao(nota, ambienteEmpresa);
    const QString empresa = core::caracteresCnpj(cnpjEmpresa);
    const QString destino = core::caracteresCnpj(nota.nfe.Dest.CNPJCPF);
    if (!empresa.isEmpty() && destino != empresa &&
        !d.pergunta(QStringLiteral("Atenção"),
                    QStringLiteral("Esta nota foi emitida para %1 (CNPJ/CPF %2), que não é a empresa. Deseja "
                                   "importá-la assim mesmo?")
                        .arg(nota.destinatario, nota.cnpjDestinatario),
                    false, core::IconePergunta::Aviso))
        return false;
    if (!nota.temProtocolo &&
        !d.pergunta(QStringLiteral("Atenção"),
                    QStringLiteral("Esta nota não traz o protocolo de autorização da SEFAZ. Deseja importá-la assim "
                                   "mesmo?"),
                    false, core::IconePergunta::Aviso))
        return false;
    return true;
}

namespace {

bool umDe(int cStat, std::initializer_list<int> codigos) {
    return std::find(codigos.begin(), codigos.end(), cStat) != codigos.end();
}

// A cancellation reaches the answer as its code, as the old cancellation group or as a registered event.
bool canceladaNaResposta(const nfe::TNFeConsulta& c) {
    if (nfe::TDUVoDFe::CstatCancelada(c.cStat) || c.cStat == 218 || nfe::TDUVoDFe::CstatCancelada(c.retCancNFe.cStat))
        return true;
    for (int i = 0; i < c.procEventoNFe.Count(); ++i) {
        const nfe::TRetInfEventoCollection& regs = c.procEventoNFe.Items(i).RetEventoNFe.retEvento;
        for (int j = 0; j < regs.Count(); ++j) {
            const nfe::TRetInfEvento& r = regs.Items(j).RetInfEvento;
            if ((r.tpEvento == nfe::teCancelamento || r.tpEvento == nfe::teCancSubst) && umDe(r.cStat, {135, 136, 155}))
                return true;
        }
    }
    return false;
}

}  // namespace

ConsultaSituacaoNota consultarSituacaoNaSefaz(nfe::TDUVoNFe& componente, const NotaImportada& nota) {
    ConsultaSituacaoNota r;
    auto& ambiente = componente.Configuracoes().WebServices.Ambiente;
    const nfe::TpcnTipoAmbiente doComponente = ambiente;
    // a supplier's note is known only in the environment it was issued in
    ambiente = nota.nfe.Ide.tpAmb;
    auto& consulta = componente.WebServices().Consulta();
    try {
        componente.Consultar(nota.chave);
    } catch (const std::exception& e) {
        r.resposta = textoFalhaManifestacao(e);
    }
    ambiente = doComponente;
    componente.NotasFiscais().Clear();
    if (!r.resposta.isEmpty())
        return r;
    r.resposta = QString::number(consulta.cStat) + QStringLiteral(" - ") + consulta.XMotivo.trimmed();
    r.digVal = consulta.protNFe.digVal.trimmed();
    if (canceladaNaResposta(consulta))
        r.situacao = SituacaoNaSefaz::Cancelada;
    else if (umDe(consulta.cStat, {110, 205, 301, 302, 303}) || umDe(consulta.protNFe.cStat, {110, 301, 302, 303}))
        r.situacao = SituacaoNaSefaz::Denegada;
    else if (nfe::NotaAutorizada(consulta.cStat))
        r.situacao = SituacaoNaSefaz::Autorizada;
    return r;
}

bool conferirSituacaoNaSefaz(core::Dialogos& d, db::Conexao& econexao2, nfe::TDUVoNFe& componente,
                             const NotaImportada& nota) {
    if (!nota.temProtocolo)
        return true;
    recusarNotaCancelada(econexao2, nota);  // known cancelled already: nothing to ask
    // The protocol in the file tells how the note stood when it was authorised; a cancellation comes later and is
    // known only to the authority.
    const ConsultaSituacaoNota c = consultarSituacaoNaSefaz(componente, nota);
    const auto recusarNota = [&](const QString& situacao, const QString& motivo) {
        if (!situacao.isEmpty())
            marcarSituacaoListada(econexao2, nota.chave, situacao);
        throw Recusa(motivo + QStringLiteral(" (consulta à SEFAZ: %1) e não pode ser importada.").arg(c.resposta), {},
                     QStringLiteral("Erro"));
    };
    if (c.situacao == SituacaoNaSefaz::Cancelada)
        recusarNota(kNotaCancelada, QStringLiteral("Esta nota foi cancelada pelo emitente"));
    if (c.situacao == SituacaoNaSefaz::Denegada)
        recusarNota(kNotaDenegada, QStringLiteral("Esta nota teve o uso denegado"));
    if (c.situacao == SituacaoNaSefaz::Autorizada) {
        if (!c.digVal.isEmpty() && c.digVal != nota.nfe.signature.DigestValue.trimmed())
            recusarNota({}, QStringLiteral("Esta nota não é o conteúdo que a SEFAZ autorizou com esta chave"));
        return true;
    }
    return d.pergunta(QStringLiteral("Atenção"),
                      QStringLiteral("Não foi possível confirmar na SEFAZ a situação desta nota (%1). Se ela foi "
                                     "cancelada pelo emitente, não deve ser importada. Deseja importá-la assim mesmo?")
                          .arg(c.resposta),
                      false, core::IconePergunta::Aviso);
}

ProdutoCasado casarProduto(db::Conexao& conexao, const QString& codfornecedor, const nfe::TProd& prod,
                           const QString& codigoItem) {
    ProdutoCasado r;
    QString feita;  // the barcode made for an item found nowhere
    if (auto codigo = produtoDaReferencia(conexao, codfornecedor, prod.cProd)) {
        // A reference whose product is gone leaves only the code it names.
        if (!lerProduto(conexao, "CODIGO", *codigo, r))
            r.codigo = *codigo;
    } else if (temDigito(prod.cEAN)) {
        lerProduto(conexao, "CODBARRA", prod.cEAN, r);
    } else if (!lerProduto(conexao, "CODBARRA", prod.cProd, r)) {
        feita = produtos::codigoBarrasGerado(conexao, codigoItem);
    }

    const QString barraDoProduto = r.codbarra;
    r.codbarra = CodBarrasValido(r.codigo);
    if (r.codbarra.isEmpty())
        r.codbarra = !barraDoProduto.isEmpty() ? barraDoProduto : feita;
    if (r.codbarra.isEmpty())
        r.codbarra = CodBarrasValido(prod.cProd);
    // The item's own GTIN when nothing else gave one; "SEM GTIN" (the layout's word for none) is no barcode.
    if (barraDoProduto.isEmpty() && feita.isEmpty() && temDigito(prod.cEAN))
        r.codbarra = prod.cEAN;
    if (r.nome.isEmpty())
        r.nome = prod.xProd;
    return r;
}

NotaImportada lerNotaFornecedor(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        recusar(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(arquivo, f.errorString()));
    return lerNotaFornecedor(f.readAll());
}

}  // namespace compras
