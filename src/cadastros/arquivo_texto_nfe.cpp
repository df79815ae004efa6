/*
 * Builds the pipe-separated text files an NF-e emitter imports: a list of carriers, a list of
 * products or one invoice. The exporter class is a small state machine whose methods return false
 * when called out of turn, and its records gather as Windows-1252 bytes in one shared buffer. The
 * two lists stay in memory until they end, because their first line carries the count; an invoice
 * goes group by group to a QSaveFile that replaces the target only on commit. The functions at the
 * end read the database into plain structs and drive the exporter: start, header, items, totals,
 * billing, end.
 */
#include "cadastros/arquivo_texto_nfe.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/documentos.h"
#include "db/conexao.h"
#include "nfe/uf.h"

namespace fiscal {

using core::Moeda;

namespace {

// Rates, quantities and weights held as double pass through Moeda so that decimalPonto can format
// them like the amounts.
Moeda moeda(double v) { return Moeda::deDouble(v); }

// The emitter splits records on "|" and lines on CR/LF, so a value never carries them.
QString limpo(const QString& t) {
    // Each character is replaced by one space, so the length stays the same and a CR/LF pair
    // leaves two spaces.
    QString r = t;
    for (QChar& c : r)
        if (c == u'|' || c == u'\r' || c == u'\n')
            c = u' ';
    return r;
}

QString primeiros60(const QString& t) { return limpo(t).left(60); }

QString inteiro(qint64 v) { return QString::number(v); }

// The shortest decimal form: 3 gives "3", 2.5 gives "2.5".
QString decimalCurto(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// Zero and negative values give an empty field, which is how an absent amount is written;
// decimalPontoZero is for the fields that must show the zero.
QString decimalPonto(Moeda v, int casas) {
    if (v <= Moeda())
        return {};
    return v.texto(casas);
}

QString decimalPontoZero(Moeda v) { return v.texto(2); }

QString dataTxt(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// Keeps only the digits 0 to 9: "12.345-6" gives "123456", and a text such as "ISENTO" gives an
// empty field.
QString apenasNumeros(const QString& t) {
    QString r;
    for (QChar c : t)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// A code of 0 stands for an unknown state and becomes an empty field.
QString codigoIbgeDaUf(const QString& uf) {
    const int c = nfe::CodigoUFDaSigla(uf);
    return c ? QString::number(c) : QString();
}

// Needed because apenasNumeros would silently drop the letters and write a shorter number:
// "12ABC345" would become "12345". The message is returned, not thrown, so the caller chooses what
// to do with it; nullopt means the document can be written.
std::optional<QString> recusaCnpjComLetras(const QString& cnpj, const QString& campo) {
    for (QChar c : core::caracteresCnpj(cnpj))
        if (c.isLetter())
            return QStringLiteral("O %1 (%2) tem letras: o arquivo do emissor de NF-e aceita somente números.")
                .arg(campo, cnpj.trimmed());
    return std::nullopt;
}

ExportacaoNFeTxt::ExportacaoNFeTxt() = default;
// A note still open here is lost without touching the target: QSaveFile drops its temporary file
// when destroyed uncommitted.
ExportacaoNFeTxt::~ExportacaoNFeTxt() = default;

// Adds one record to the buffer and writes nothing to disk. "A" with the field "1.01" gives
// "A|1.01"; `fecha` adds a final "|"; a record without fields is the bare identifier. The fields
// are not cleaned here, so free text must go through limpo or a similar filter first, or a "|" in
// it would shift the fields after it.
void ExportacaoNFeTxt::linha(QStringView identificador, const QStringList& campos, bool fecha) {
    QString l = identificador.toString();
    for (const QString& c : campos)
        l += u'|' + c;
    if (fecha)
        l += u'|';
    l += QStringLiteral("\r\n");
    core::anexarWindows1252(registros_, l);
}

// --- registration files ---

bool ExportacaoNFeTxt::participanteInicio(const QString& arquivo) {
    // The buffer is shared by the three kinds of file, so an unfinished note is dropped and
    // records left from another list are cleared. The target is not opened until participanteFim,
    // so a bad path shows only there.
    descartarNota();
    arquivo_ = arquivo;
    quantidade_ = 0;
    registros_.clear();
    estado_ = Estado::Participantes;
    return true;
}

// Adds two records but counts one, since the header gives the number of participants, not of
// lines. Called outside a participant list, it returns false and adds nothing.
bool ExportacaoNFeTxt::participanteAdicionar(const ParticipanteTxt& p) {
    if (estado_ != Estado::Participantes)
        return false;
    linha(u"A", {QStringLiteral("1.01")});
    linha(u"X",
          {limpo(p.tipo), apenasNumeros(p.documento), primeiros60(p.nome), apenasNumeros(p.inscricao),
           primeiros60(p.endereco), primeiros60(p.cidade), limpo(p.uf)},
          true);
    ++quantidade_;
    return true;
}

// The header is built only now because it carries the final count.
bool ExportacaoNFeTxt::participanteFim() {
    if (estado_ != Estado::Participantes)
        return false;
    return gravarCadastro(QStringLiteral("TRANSPORTADORA|%1|\r\n").arg(quantidade_));
}

// Works as participanteInicio does; the different state is what keeps participants out of a
// product list and products out of the other.
bool ExportacaoNFeTxt::produtoInicio(const QString& arquivo) {
    descartarNota();
    arquivo_ = arquivo;
    quantidade_ = 0;
    registros_.clear();
    estado_ = Estado::Produtos;
    return true;
}

// Gives each product its records in the order A, I, M, O, N, with O present only when it has
// something to carry. As with participants, the count rises by one per product.
bool ExportacaoNFeTxt::produtoAdicionar(const ProdutoTxt& p) {
    if (estado_ != Estado::Produtos)
        return false;
    linha(u"A", {QStringLiteral("1.01")});
    // The empty last field makes the record end in "|". A price of zero leaves its field blank.
    linha(u"I", {limpo(p.codigo), limpo(p.descricao), limpo(p.codBarra), limpo(p.texto4), limpo(p.texto5),
                 limpo(p.texto6), limpo(p.unidade), decimalPonto(p.preco, 4), limpo(p.texto9), limpo(p.texto10),
                 decimalPonto(moeda(p.numero11), 4), decimalPonto(moeda(p.numero12), 4), QString()});
    // Any flag other than 1 is written as 0.
    linha(u"M", {p.flagM == 1 ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("1")});
    if (!p.o1.isEmpty() || !p.o2.isEmpty() || !p.o3.isEmpty())
        linha(u"O", {limpo(p.o1), limpo(p.o2), limpo(p.o3)});
    // The first character of the CST is skipped and the next two are written: "060" gives "60".
    linha(u"N", {limpo(p.cst.mid(1, 2)), inteiro(p.inteiro2), inteiro(p.inteiro3), decimalPonto(moeda(p.aliquota), 2),
                 decimalPonto(moeda(p.numero5), 2), limpo(p.texto6N), decimalPonto(moeda(p.numero7), 2),
                 decimalPonto(moeda(p.numero8), 2)});
    ++quantidade_;
    return true;
}

bool ExportacaoNFeTxt::produtoFim() {
    if (estado_ != Estado::Produtos)
        return false;
    return gravarCadastro(QStringLiteral("PRODUTO|%1|\r\n").arg(quantidade_));
}

// Writes header and records in one go through QSaveFile, so a failure in opening, writing or
// committing leaves an older file of that name as it was. The sizes compared are encoded bytes,
// not characters. On failure the exception leaves state, count and records untouched, so the
// closing call can be repeated; on success the exporter is ready for another file. A list without
// entries still gives a file, with a count of 0.
bool ExportacaoNFeTxt::gravarCadastro(const QString& cabecalho) {
    QSaveFile f(arquivo_);
    const QByteArray topo = core::paraWindows1252(cabecalho);
    if (!f.open(QIODevice::WriteOnly) || f.write(topo) != topo.size() ||
        f.write(registros_) != registros_.size() || !f.commit())
        throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo_ + QStringLiteral(": ") +
                         f.errorString());
    estado_ = Estado::Parado;
    quantidade_ = 0;
    registros_.clear();
    return true;
}

// --- note file ---

bool ExportacaoNFeTxt::notaInicio(const QString& arquivo) {
    // Only the name is kept here; nota() opens the file, so a path that cannot be written fails
    // there.
    descartarNota();
    arquivo_ = arquivo;
    quantidade_ = 0;
    registros_.clear();
    estado_ = Estado::NotaIniciada;
    return true;
}

// The records of one operation go to the file together.
bool ExportacaoNFeTxt::gravarNota() {
    // The buffer is emptied even when the write fails, so the next operation never repeats these
    // records. Without an open file, as when notaFim directly follows notaInicio, the result is
    // false.
    const bool ok = nota_ && nota_->write(registros_) == registros_.size();
    registros_.clear();
    return ok;
}

// Writes the header group and moves the note to its body, where items are accepted. A second call
// before the end starts the file over, since the new QSaveFile replaces the uncommitted one.
bool ExportacaoNFeTxt::nota(const CabecalhoNotaTxt& c) {
    if (estado_ == Estado::Parado || estado_ == Estado::Participantes || estado_ == Estado::Produtos)
        return false;
    nota_ = std::make_unique<QSaveFile>(arquivo_);
    // On failure the state stays as it was, so items are still refused after a first header that
    // could not be opened.
    if (!nota_->open(QIODevice::WriteOnly)) {
        nota_.reset();
        return false;
    }
    estado_ = Estado::NotaCorpo;
    registros_.clear();
    linha(u"NOTAFISCAL", {inteiro(c.quantidadeNotas)});
    linha(u"A", {QStringLiteral("1.10"), QStringLiteral("NFe")});
    // An issuer state that codigoIbgeDaUf does not know leaves the first field blank without
    // stopping the note.
    linha(u"B", {codigoIbgeDaUf(c.ufEmitente), QString(), primeiros60(c.naturezaOperacao),
                 inteiro(c.indicadorPagamento), limpo(c.modelo), limpo(c.serie), core::zerarcodigo(limpo(c.numero), 8),
                 dataTxt(c.emissao), dataTxt(c.saida), inteiro(c.tipo), inteiro(c.municipio), QStringLiteral("1"),
                 QStringLiteral("1"), QString(), QStringLiteral("1"), inteiro(c.finalidade), QStringLiteral("3"),
                 QStringLiteral("1.0")});
    linha(u"C", {primeiros60(c.emitenteNome), QString(), apenasNumeros(c.emitenteInscricao), QString(), QString(),
                 QString()},
          true);
    linha(u"C02", {apenasNumeros(c.emitenteCnpj)});
    // Issuer and recipient addresses have the same layout under different identifiers. The country
    // fields are constants, so each address is written as Brazilian.
    const auto endereco = [&](QStringView id, const EnderecoTxt& e) {
        linha(id, {limpo(e.logradouro), limpo(e.numero), limpo(e.complemento), limpo(e.bairro), limpo(e.codMunicipio),
                   limpo(e.cidade), limpo(e.uf), apenasNumeros(e.cep), QStringLiteral("1058"), QStringLiteral("BRASIL"),
                   apenasNumeros(e.telefone)});
    };
    endereco(u"C05", c.emitente);
    linha(u"E", {primeiros60(c.destinatarioNome), apenasNumeros(c.destinatarioInscricao), QString()});
    // Each document has its own record, written only when filled. lerNotaTxt fills at most one of
    // them, and a recipient with neither gets neither record.
    if (!c.destinatarioCnpj.isEmpty())
        linha(u"E02", {apenasNumeros(c.destinatarioCnpj)});
    if (!c.destinatarioCpf.isEmpty())
        linha(u"E03", {apenasNumeros(c.destinatarioCpf)});
    endereco(u"E05", c.destinatario);
    return gravarNota();
}

// Accepted only between the header and the totals. The item's records are gathered first and reach
// the file in a single write at the end.
bool ExportacaoNFeTxt::notaItem(const ItemNotaTxt& i) {
    if (estado_ != Estado::NotaCorpo)
        return false;
    const QString q = decimalPonto(moeda(i.qtde), 4);
    const QString u = decimalPonto(i.unitario, 4);
    linha(u"H", {inteiro(i.numero), QString()});
    // The barcode field is never blank: a product without one gets thirteen zeros.
    linha(u"I", {limpo(i.codProduto), i.codBarra.isEmpty() ? QStringLiteral("0000000000000")
                                                           : core::zerarcodigo(limpo(i.codBarra), 13),
                 limpo(i.descricao), limpo(i.ncm), QString(), QString(), limpo(i.cfop), limpo(i.unidade), q, u,
                 decimalPonto(i.total, 2), QString(), limpo(i.unidade), q, u, decimalPonto(i.frete, 2),
                 decimalPonto(i.seguro, 2), decimalPonto(i.desconto, 2)});
    linha(u"M", {});
    linha(u"N", {});
    // The ICMS group by the item's whole CST text; another text writes none.
    const QString orig = QStringLiteral("0"), cst = limpo(i.cst.mid(1, 2)), modBC = QStringLiteral("1"),
                  modBCST = QStringLiteral("0");
    // d2 leaves a zero blank and z2 writes it. The choice differs by group, so swapping them
    // changes which fields arrive empty: the base reduction is blank at zero in N04 but written in
    // N07, N09 and N10.
    const auto d2 = [](Moeda v) { return decimalPonto(v, 2); };
    const auto z2 = [](Moeda v) { return decimalPontoZero(v); };
    const Moeda pRedBC = moeda(i.reducaoBase), pICMS = moeda(i.aliquotaIcms), pMVAST = moeda(i.mva),
                pRedBCST = moeda(i.reducaoSt), pICMSST = moeda(i.aliquotaSt);
    // The substitution fields that end N03, N05 and N09 alike, with zeros left blank. N10 lists
    // its own because there the zeros are written.
    const QStringList st{modBCST, d2(pMVAST), d2(pRedBCST), d2(i.baseSt), d2(pICMSST), d2(i.valorSt)};
    const QString& c = i.cst;
    if (c == u"000")
        linha(u"N02", {orig, cst, modBC, z2(i.baseIcms), z2(pICMS), z2(i.valorIcms)});
    else if (c == u"010")
        linha(u"N03", QStringList{orig, cst, modBC, z2(i.baseIcms), z2(pICMS), z2(i.valorIcms)} + st);
    else if (c == u"020")
        linha(u"N04", {orig, cst, modBC, d2(pRedBC), z2(i.baseIcms), z2(pICMS), z2(i.valorIcms)});
    else if (c == u"030")
        linha(u"N05", QStringList{orig, cst} + st);
    else if (c == u"040" || c == u"041" || c == u"050")
        linha(u"N06", {orig, cst});
    else if (c == u"051")
        linha(u"N07", {orig, cst, modBC, z2(pRedBC), z2(i.baseIcms), z2(pICMS), z2(i.valorIcms)});
    else if (c == u"060")
        linha(u"N08", {orig, cst, d2(i.baseSt), d2(i.valorSt)});
    else if (c == u"070")
        linha(u"N09", QStringList{orig, cst, modBC, z2(pRedBC), z2(i.baseIcms), z2(pICMS), z2(i.valorIcms)} + st);
    else if (c == u"090")
        linha(u"N10", {orig, cst, modBC, z2(pRedBC), z2(i.baseIcms), z2(pICMS), z2(i.valorIcms), modBCST, z2(pMVAST),
                       z2(pRedBCST), z2(i.baseSt), z2(pICMSST), z2(i.valorSt)});
    linha(u"O", {QString(), QString(), QString(), QString(), QStringLiteral("999")});
    linha(u"O08", {QStringLiteral("02")});
    linha(u"Q", {});
    // The amount alone decides: above zero the item gets Q02 with base, rate and amount, otherwise
    // Q04, even if a base is filled.
    if (i.valorPis > Moeda())
        linha(u"Q02", {QStringLiteral("01"), d2(i.basePis), d2(moeda(i.aliquotaPis)), d2(i.valorPis)});
    else
        linha(u"Q04", {QStringLiteral("07")});
    linha(u"S", {});
    // Same rule as for PIS but judged separately, so an item can carry Q02 together with S04.
    if (i.valorCofins > Moeda())
        linha(u"S02", {QStringLiteral("01"), d2(i.baseCofins), d2(moeda(i.aliquotaCofins)), d2(i.valorCofins)});
    else
        linha(u"S04", {QStringLiteral("07")});
    return gravarNota();
}

// Closes the body: from here notaItem is refused, and notaFatura and notaDuplicata are accepted.
// The state moves before the write, so a second call is refused even when the first one failed to
// write.
bool ExportacaoNFeTxt::notaTotais(const TotaisNotaTxt& t) {
    if (estado_ != Estado::NotaCorpo)
        return false;
    estado_ = Estado::NotaRodape;
    const auto d2 = [](Moeda v) { return decimalPonto(v, 2); };
    linha(u"W", {});
    linha(u"W02", {d2(t.baseIcms), d2(t.valorIcms), d2(t.baseSt), d2(t.valorSt), d2(t.produtos), d2(t.frete),
                   d2(t.seguro), d2(t.desconto), QStringLiteral("0.00"), d2(t.ipi), d2(t.pis), d2(t.cofins),
                   d2(t.outras), d2(t.total)});
    linha(u"X", {inteiro(t.modalidadeFrete)});
    // The whole carrier group hangs on the name. Without it, plate, volumes and weights are left
    // out too, and only the freight mode in X is written.
    if (!t.transportadorNome.isEmpty()) {
        linha(u"X03", {primeiros60(t.transportadorNome), apenasNumeros(t.transportadorInscricao),
                       primeiros60(t.transportadorEndereco), limpo(t.transportadorUf), limpo(t.transportadorCidade)});
        if (!t.transportadorCnpj.isEmpty())
            linha(u"X04", {apenasNumeros(t.transportadorCnpj)});
        if (!t.transportadorCpf.isEmpty())
            linha(u"X05", {apenasNumeros(t.transportadorCpf)});
        if (!t.placa.isEmpty())
            linha(u"X18", {limpo(t.placa), limpo(t.placaUf), QString()});
        // Weights travel in the same record as the volumes, so a volume count of zero drops them
        // as well.
        if (t.volumes > 0)
            linha(u"X26", {decimalCurto(t.volumes), limpo(t.especie), limpo(t.marca), limpo(t.numeracao),
                           decimalPonto(moeda(t.pesoLiquido), 3), decimalPonto(moeda(t.pesoBruto), 3)});
    }
    return gravarNota();
}

// Accepted only after the totals. It opens the billing group, so it must be called once and before
// the instalments; the state does not enforce that order.
bool ExportacaoNFeTxt::notaFatura(const QString& numero, Moeda valor, Moeda desconto, Moeda liquido) {
    if (estado_ != Estado::NotaRodape)
        return false;
    linha(u"Y", {});
    linha(u"Y02", {limpo(numero), decimalPonto(valor, 2), decimalPonto(desconto, 2), decimalPonto(liquido, 2)});
    return gravarNota();
}

// Leaves the state as it is, so it can be called once per instalment.
bool ExportacaoNFeTxt::notaDuplicata(const QString& numero, const QDate& vencimento, Moeda valor) {
    if (estado_ != Estado::NotaRodape)
        return false;
    linha(u"Y07", {limpo(numero), dataTxt(vencimento), decimalPonto(valor, 2)});
    return gravarNota();
}

// Ends a note from any of its three states. The closing text is cut at 255 characters, and an
// empty one gives no Z record.
bool ExportacaoNFeTxt::notaFim(const QString& texto) {
    if (estado_ != Estado::NotaIniciada && estado_ != Estado::NotaCorpo && estado_ != Estado::NotaRodape)
        return false;
    if (!texto.isEmpty())
        linha(u"Z", {limpo(texto.left(255))});
    // The order matters: without an open file gravarNota returns false and nota_ is not
    // dereferenced. After a failed write the commit is skipped, and the reset below drops the
    // temporary file. Either way the exporter goes back to Parado, so a failed note must be begun
    // again.
    const bool ok = gravarNota() && nota_->commit();
    nota_.reset();
    estado_ = Estado::Parado;
    quantidade_ = 0;
    return ok;
}

// Can be called at any time, also twice. Only a note's state goes back to Parado; during a list
// the gathered records are cleared but the state stays, which is harmless to the start methods
// since they set their own state right after.
void ExportacaoNFeTxt::descartarNota() {
    if (nota_) {
        nota_->cancelWriting();
        nota_.reset();  // the temporary file goes with it; an older file of the name stays whole
    }
    if (estado_ == Estado::NotaIniciada || estado_ == Estado::NotaCorpo || estado_ == Estado::NotaRodape)
        estado_ = Estado::Parado;
    registros_.clear();
}

// --- the exports of the screens ---

namespace {

QString texto(db::Consulta& q, const char* coluna) { return q.texto(QString::fromLatin1(coluna)); }

// Reads the current row, which must hold columns of these names; the store and client queries both
// select them. A null `numero` means the query has no number column, and "-" is written in its
// place.
EnderecoTxt enderecoDe(db::Consulta& q, const char* numero, const char* telefone) {
    EnderecoTxt e;
    e.logradouro = texto(q, "ENDERECO");
    e.numero = numero ? texto(q, numero) : QStringLiteral("-");
    e.complemento = texto(q, "COMPLEMENTO");
    e.bairro = texto(q, "BAIRRO");
    e.codMunicipio = texto(q, "COD_MUNICIPIO_IBGE");
    e.cidade = texto(q, "CIDADE");
    e.uf = texto(q, "UF");
    e.cep = texto(q, "CEP");
    e.telefone = texto(q, telefone);
    return e;
}

// Turns the refusal text into an exception, for readers that must stop before a file is begun.
void recusarCnpj(const QString& cnpj, const QString& campo) {
    if (auto r = recusaCnpjComLetras(cnpj, campo))
        throw core::Erro(*r);
}

// Each step's failure: the begun file goes, the message names the step.
void passo(ExportacaoNFeTxt& e, bool ok, const char* mensagem) {
    if (!ok) {
        e.descartarNota();
        throw core::Erro(QString::fromUtf8(mensagem));
    }
}

}  // namespace

// Reads all of the note except items and instalments, which exportarNotaFiscalTxt fetches itself.
// No file exists yet, so an exception here leaves the disk untouched. The client must be read
// before the carrier, whose name and document can come from it.
NotaTxt lerNotaTxt(db::Conexao& conexao, const QString& codigo) {
    NotaTxt r;
    r.codigo = codigo;
    CabecalhoNotaTxt& c = r.cabecalho;
    TotaisNotaTxt& t = r.totais;
    db::Consulta n(conexao, QStringLiteral(
                                "select CODFILIAL, CODCLIENTE, CODTRANSPORTADOR, CFOP, FAT_TIPO, NUMERO, DATA, "
                                "DATA_SAIDA, MOVIMENTO, BASE_CALCULO, VALOR_ICMS, BASE_SUB, ICMS_SUB, VALOR_PRODUTOS, "
                                "FRETE, SEGURO, DESCONTO, VALOR_TOTAL_IPI, PIS, COFINS, OUTRAS_DESPESAS, TOTAL_NOTA, "
                                "FRETE_CONTA, PLACA, PLACA_UF, VOL_QTDE, VOL_ESPECIE, VOL_MARCA, VOL_NUMERO, "
                                "PESO_LIQUIDO, PESO_BRUTO, INF1, INF2, INF3, INF4, INF5 from c000061 where CODIGO = :C"));
    n.param(QStringLiteral("C"), codigo);
    if (!n.proxima())
        throw core::Erro(QStringLiteral("Nota Fiscal não encontrada."));

    db::Consulta loja(conexao, QStringLiteral("select FILIAL, IE, CNPJ, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
                                              "COD_MUNICIPIO_IBGE, CIDADE, UF, CEP, TELEFONE from c000004 "
                                              "where CODIGO = :C"));
    loja.param(QStringLiteral("C"), texto(n, "CODFILIAL"));
    // A store that is not found and one without a municipality code give the same message.
    if (!loja.proxima() || texto(loja, "COD_MUNICIPIO_IBGE").trimmed().isEmpty())
        throw core::Erro(QString::fromUtf8(kSemMunicipioEmpresa));
    bool ok = false;
    // The whole trimmed text must be a number: "35A" is refused rather than read as 35.
    c.municipio = texto(loja, "COD_MUNICIPIO_IBGE").trimmed().toLongLong(&ok);
    if (!ok)
        throw core::Erro(QStringLiteral("O código do município da empresa (%1) não é um número.")
                             .arg(texto(loja, "COD_MUNICIPIO_IBGE").trimmed()));
    c.ufEmitente = texto(loja, "UF");
    c.emitenteNome = texto(loja, "FILIAL");
    c.emitenteInscricao = texto(loja, "IE");
    c.emitenteCnpj = texto(loja, "CNPJ");
    recusarCnpj(c.emitenteCnpj, QStringLiteral("CNPJ da empresa"));
    c.emitente = enderecoDe(loja, "NUMERO", "TELEFONE");

    db::Consulta cli(conexao, QStringLiteral("select NOME, RG, CPF, TIPO, ENDERECO, COMPLEMENTO, BAIRRO, "
                                             "COD_MUNICIPIO_IBGE, CIDADE, UF, CEP, TELEFONE1 from c000007 "
                                             "where CODIGO = :C"));
    cli.param(QStringLiteral("C"), texto(n, "CODCLIENTE"));
    // Kept outside the block because the carrier falls back on it further down.
    QString documentoCliente;
    if (cli.proxima()) {
        c.destinatarioNome = texto(cli, "NOME");
        c.destinatarioInscricao = texto(cli, "RG");
        documentoCliente = texto(cli, "CPF");
        const qint64 tipo = cli.inteiro(QStringLiteral("TIPO"));
        // The CPF column holds either document and TIPO tells which: 2 is a CNPJ, 1 and 3 a CPF.
        // With another kind both stay empty and the header writes no document record.
        if (tipo == 2)
            c.destinatarioCnpj = documentoCliente;
        else if (tipo == 1 || tipo == 3)
            c.destinatarioCpf = documentoCliente;
        c.destinatario = enderecoDe(cli, nullptr, "TELEFONE1");
    } else {
        // A missing client does not stop the note: its fields stay empty, with the same "-" that
        // enderecoDe gives.
        c.destinatario.numero = QStringLiteral("-");
    }
    recusarCnpj(c.destinatarioCnpj, QStringLiteral("CNPJ do cliente"));

    db::Consulta cfop(conexao, QStringLiteral("select NATUREZA from c000030 where CFOP = :C"));
    cfop.param(QStringLiteral("C"), texto(n, "CFOP"));
    if (cfop.proxima())
        c.naturezaOperacao = texto(cfop, "NATUREZA");
    // Only a stored 0 means payment on credit; the null test keeps a note without the value from
    // being taken for one. The flag also decides whether billing records are written.
    r.aPrazo = !n.ehNulo(QStringLiteral("FAT_TIPO")) && n.inteiro(QStringLiteral("FAT_TIPO")) == 0;
    c.indicadorPagamento = r.aPrazo ? 1 : 0;
    c.numero = texto(n, "NUMERO");
    c.emissao = n.data(QStringLiteral("DATA"));
    c.saida = n.data(QStringLiteral("DATA_SAIDA"));
    // "S" gives 1 and any other text gives 0.
    c.tipo = texto(n, "MOVIMENTO") == u"S" ? 1 : 0;
    c.finalidade = 1;

    // The carrier: its document by kind, the client's in its place when it has none.
    db::Consulta tr(conexao, QStringLiteral("select NOME, RG, CPF, TIPO, ENDERECO, UF, CIDADE from c000010 "
                                            "where CODIGO = :C"));
    tr.param(QStringLiteral("C"), texto(n, "CODTRANSPORTADOR"));
    // A blank carrier code skips the query, leaving the name empty, so notaTotais writes no
    // carrier group.
    if (!texto(n, "CODTRANSPORTADOR").trimmed().isEmpty() && tr.proxima()) {
        const qint64 tipo = tr.inteiro(QStringLiteral("TIPO"));
        if (tipo == 1)
            t.transportadorCpf = texto(tr, "CPF");
        else if (tipo == 2)
            t.transportadorCnpj = texto(tr, "CPF");
        if (t.transportadorCpf.isEmpty() && t.transportadorCnpj.isEmpty())
            t.transportadorCnpj = documentoCliente;
        // A carrier registered under exactly this name stands for the recipient: name and
        // registration come from the client, while address, state and city still come from the
        // carrier's row.
        const bool destinatario = texto(tr, "NOME") == u"DESTINATARIO";
        t.transportadorNome = destinatario ? c.destinatarioNome : texto(tr, "NOME");
        t.transportadorInscricao = destinatario ? c.destinatarioInscricao : texto(tr, "RG");
        t.transportadorEndereco = texto(tr, "ENDERECO");
        t.transportadorUf = texto(tr, "UF");
        t.transportadorCidade = texto(tr, "CIDADE");
        // Without a name notaTotais writes no carrier record, so a document that never reaches the
        // file is not a reason to refuse the note.
        if (!t.transportadorNome.isEmpty())
            recusarCnpj(t.transportadorCnpj, QStringLiteral("CNPJ do transportador"));
    }
    // FRETE_CONTA 2 becomes 1 and any other value becomes 0.
    t.modalidadeFrete = n.inteiro(QStringLiteral("FRETE_CONTA")) == 2 ? 1 : 0;
    const auto m = [&](const char* col) { return n.moeda(QString::fromLatin1(col)); };
    t.baseIcms = m("BASE_CALCULO");
    t.valorIcms = m("VALOR_ICMS");
    t.baseSt = m("BASE_SUB");
    t.valorSt = m("ICMS_SUB");
    t.produtos = m("VALOR_PRODUTOS");
    t.frete = m("FRETE");
    t.seguro = m("SEGURO");
    t.desconto = m("DESCONTO");
    t.ipi = m("VALOR_TOTAL_IPI");
    t.pis = m("PIS");
    t.cofins = m("COFINS");
    t.outras = m("OUTRAS_DESPESAS");
    t.total = m("TOTAL_NOTA");
    t.placa = texto(n, "PLACA");
    t.placaUf = texto(n, "PLACA_UF");
    t.volumes = n.real(QStringLiteral("VOL_QTDE"));
    t.especie = texto(n, "VOL_ESPECIE");
    t.marca = texto(n, "VOL_MARCA");
    t.numeracao = texto(n, "VOL_NUMERO");
    t.pesoLiquido = n.real(QStringLiteral("PESO_LIQUIDO"));
    t.pesoBruto = n.real(QStringLiteral("PESO_BRUTO"));
    QStringList inf;
    // The five texts are joined even when some are empty, so a gap leaves extra spaces: "A",
    // empty, "B" gives "A", two spaces, "B". The 255-character limit counts those spaces too.
    for (const char* col : {"INF1", "INF2", "INF3", "INF4", "INF5"})
        inf << texto(n, col);
    r.texto = inf.join(u' ').left(255);
    return r;
}

void exportarNotaFiscalTxt(db::Conexao& conexao, const QString& codigo, const QString& arquivo) {
    exportarNotaFiscalTxt(conexao, lerNotaTxt(conexao, codigo), arquivo);
}

// Items and instalments are read here by the note's code while the file is being written. A failed
// step goes through passo, which discards the file; if a query throws instead, the local exporter
// is destroyed with its file uncommitted. In both cases an older file of that name survives.
void exportarNotaFiscalTxt(db::Conexao& conexao, const NotaTxt& nota, const QString& arquivo) {
    const QString& codigo = nota.codigo;
    ExportacaoNFeTxt e;
    e.notaInicio(arquivo);
    passo(e, e.nota(nota.cabecalho), "Falha ao inciar nota fiscal");

    // The inner join leaves out an item whose product is not in c000025. CODIGO settles the order
    // of items with the same number.
    db::Consulta itens(conexao, QStringLiteral(
                                    "select i.ITEM, i.CODPRODUTO, i.CLASSIFICACAO_FISCAL, i.CFOP, i.QTDE, i.UNITARIO, "
                                    "i.TOTAL, i.DESCONTO, i.CST, i.BASE_CALCULO, i.ICMS, i.VALOR_ICMS, i.ICMS_REDUZIDO, "
                                    "i.MARGEM_AGREGADA, i.BASE_SUB, i.ICMS_SUB, i.PIS_ALIQUOTA, i.PIS_BASE, "
                                    "i.PIS_VALOR, i.COFINS_ALIQUOTA, i.COFINS_BASE, i.COFINS_VALOR, p.PRODUTO, "
                                    "p.CODBARRA as cod_barra, p.UNIDADE as un from c000062 i join c000025 p on "
                                    "p.CODIGO = i.CODPRODUTO where i.CODNOTA = :C "
                                    "order by i.ITEM, i.CODIGO"));
    itens.param(QStringLiteral("C"), codigo);
    while (itens.proxima()) {
        ItemNotaTxt i;
        const auto mi = [&](const char* col) { return itens.moeda(QString::fromLatin1(col)); };
        const auto ri = [&](const char* col) { return itens.real(QString::fromLatin1(col)); };
        i.numero = static_cast<int>(itens.inteiro(QStringLiteral("ITEM")));
        i.codProduto = texto(itens, "CODPRODUTO");
        i.codBarra = texto(itens, "COD_BARRA").trimmed();
        i.descricao = texto(itens, "PRODUTO");
        i.ncm = texto(itens, "CLASSIFICACAO_FISCAL");
        i.cfop = texto(itens, "CFOP");
        i.unidade = texto(itens, "UN");
        i.qtde = ri("QTDE");
        i.unitario = mi("UNITARIO");
        i.total = mi("TOTAL");
        i.desconto = mi("DESCONTO");
        i.cst = texto(itens, "CST");
        i.baseIcms = mi("BASE_CALCULO");
        i.aliquotaIcms = ri("ICMS");
        i.valorIcms = mi("VALOR_ICMS");
        i.reducaoBase = ri("ICMS_REDUZIDO");
        i.mva = ri("MARGEM_AGREGADA");
        i.baseSt = mi("BASE_SUB");
        i.valorSt = mi("ICMS_SUB");
        // The substitution rate is the item's own ICMS rate, used only when there is a
        // substitution base; otherwise it is 0, which d2 leaves blank.
        i.aliquotaSt = i.baseSt > Moeda() ? i.aliquotaIcms : 0;
        i.aliquotaPis = ri("PIS_ALIQUOTA");
        i.basePis = mi("PIS_BASE");
        i.valorPis = mi("PIS_VALOR");
        i.aliquotaCofins = ri("COFINS_ALIQUOTA");
        i.baseCofins = mi("COFINS_BASE");
        i.valorCofins = mi("COFINS_VALOR");
        passo(e, e.notaItem(i), "Falha ao Incluir item na nf");
    }
    // Must come after the last item and before the billing, since it moves the exporter from the
    // one stage to the other.
    passo(e, e.notaTotais(nota.totais), "Falha ao Terminar nota fiscal");
    // Only a note on credit gets billing records. Its total serves as both gross and net value,
    // and the zero discount leaves that field blank. With no rows in c000117 the invoice record
    // stands without instalments.
    if (nota.aPrazo) {
        const Moeda total = nota.totais.total;
        passo(e, e.notaFatura(core::zerarcodigo(nota.cabecalho.numero, 9), total, Moeda(), total),
              "Falha ao Lançar o faturamento");
        db::Consulta d(conexao, QStringLiteral("select DOCUMENTO, VENCIMENTO, VALOR from c000117 where COD_NOTA = :C "
                                               "order by NUMERO"));
        d.param(QStringLiteral("C"), codigo);
        while (d.proxima())
            passo(e, e.notaDuplicata(texto(d, "DOCUMENTO"), d.data(QStringLiteral("VENCIMENTO")),
                                     d.moeda(QStringLiteral("VALOR"))),
                  "Falha ao Lançar a duplicata");
    }
    // The target file changes only here, when notaFim commits.
    passo(e, e.notaFim(nota.texto), "Houve falha na criação do arquivo de Nota Fiscal!");
}

namespace {

// Only TIPO 2 is labelled CNPJ; the other kinds go as CPF. Street and district are joined here,
// and the exporter cuts the result at 60 characters.
ParticipanteTxt participanteDe(db::Consulta& q) {
    ParticipanteTxt p;
    p.tipo = q.inteiro(QStringLiteral("TIPO")) == 2 ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
    p.documento = texto(q, "CPF");
    p.nome = texto(q, "NOME");
    p.inscricao = texto(q, "RG");
    p.endereco = texto(q, "ENDERECO") + u' ' + texto(q, "BAIRRO");
    p.cidade = texto(q, "CIDADE");
    p.uf = texto(q, "UF");
    return p;
}

// Fills just what the product query selects; the other fields keep the defaults of ProdutoTxt.
ProdutoTxt produtoDe(db::Consulta& q) {
    ProdutoTxt p;
    p.codigo = texto(q, "CODIGO");
    p.descricao = texto(q, "PRODUTO");
    p.codBarra = texto(q, "CODBARRA");
    p.unidade = texto(q, "UNIDADE");
    p.preco = q.moeda(QStringLiteral("PRECOVENDA"));
    p.cst = texto(q, "CST");
    p.aliquota = q.real(QStringLiteral("ALIQUOTA"));
    return p;
}

}  // namespace

// With a code, that carrier is exported whether or not it has a document; without one, only those
// with a document are. A code that is not found still gives a file, with a count of 0.
bool exportarTransportadoresTxt(db::Conexao& conexao, const QString& arquivo, const std::optional<QString>& codigo) {
    const QString colunas = QStringLiteral("select CODIGO, TIPO, CPF, NOME, RG, ENDERECO, BAIRRO, CIDADE, UF from c000010 ");
    db::Consulta q(conexao, codigo ? colunas + QStringLiteral("where CODIGO = :C")
                                   : colunas + QStringLiteral("where CPF is not null and CPF <> '' order by CODIGO"));
    if (codigo)
        q.param(QStringLiteral("C"), *codigo);
    std::vector<ParticipanteTxt> lidos;
    while (q.proxima()) {
        ParticipanteTxt p = participanteDe(q);
        // checked before anything is written: the file is all or nothing
        if (p.tipo == u"CNPJ")
            recusarCnpj(p.documento, QStringLiteral("CNPJ do transportador ") + texto(q, "CODIGO").trimmed());
        lidos.push_back(std::move(p));
    }
    // Reached only once each row has passed the CNPJ check, so one refused carrier stops the whole
    // export.
    ExportacaoNFeTxt e;
    e.participanteInicio(arquivo);
    for (const ParticipanteTxt& p : lidos)
        e.participanteAdicionar(p);
    return e.participanteFim();
}

// With a code the product goes out whatever its SITUACAO or CST; the filters apply only to the
// full list. Records can be added while reading because they stay in memory until produtoFim, so a
// query that fails halfway leaves the disk untouched.
bool exportarProdutosTxt(db::Conexao& conexao, const QString& arquivo, const std::optional<QString>& codigo) {
    const QString colunas =
        QStringLiteral("select CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, CST, ALIQUOTA from c000025 ");
    db::Consulta q(conexao, codigo ? colunas + QStringLiteral("where CODIGO = :C")
                                   : colunas + QStringLiteral("where SITUACAO = 0 and CST is not null order by CODIGO"));
    if (codigo)
        q.param(QStringLiteral("C"), *codigo);
    ExportacaoNFeTxt e;
    e.produtoInicio(arquivo);
    while (q.proxima())
        e.produtoAdicionar(produtoDe(q));
    return e.produtoFim();
}

}  // namespace fiscal
