#include "fiscal/nfe_montagem.h"

#include "core/documentos.h"
#include "core/texto.h"
#include "db/conexao.h"
#include "fiscal/leitura_nota.h"
#include "fiscal/nfe_impostos.h"
#include "nfe/chave.h"
#include "nfe/modelo.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "platform/mascara.h"

#include <QFile>
#include <QFileInfo>

#include <set>

namespace fiscal {

using core::Moeda;
using namespace nfe;

namespace {

QString s(const char* c) { return QString::fromLatin1(c); }

LojaNFe lerLoja(db::Conexao& c, const QString& codigo) {
    db::Consulta q(c, QStringLiteral("select CNPJ, IE, INSC_MUNICIPAL, CNAE, CRT, FILIAL, TELEFONE, CEP, ENDERECO, "
                                     "NUMERO, COMPLEMENTO, BAIRRO, COD_MUNICIPIO_IBGE, CIDADE, UF, CONTRIBUINTE_IPI "
                                     "from c000004 where CODIGO = :C"));
    q.param(s("C"), codigo);
    LojaNFe l;
    if (!q.proxima())
        return l;
    const auto t = [&](const char* col) { return q.texto(s(col)); };
    l.achada = true;
    l.cnpj = t("CNPJ"), l.ie = t("IE"), l.im = t("INSC_MUNICIPAL"), l.cnae = t("CNAE"), l.crt = t("CRT");
    l.filial = t("FILIAL"), l.telefone = t("TELEFONE"), l.cep = t("CEP"), l.endereco = t("ENDERECO");
    l.numero = t("NUMERO"), l.complemento = t("COMPLEMENTO"), l.bairro = t("BAIRRO");
    l.codMunicipio = t("COD_MUNICIPIO_IBGE"), l.cidade = t("CIDADE"), l.uf = t("UF");
    l.contribuinteIpi = t("CONTRIBUINTE_IPI");
    return l;
}

ClienteNFe lerCliente(db::Conexao& c, const QString& codigo) {
    db::Consulta q(c, QStringLiteral("select TIPO, NOME, CPF, CEP, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
                                     "COD_MUNICIPIO_IBGE, CIDADE, UF, TELEFONE1, RG, EMAIL from c000007 "
                                     "where CODIGO = :C"));
    q.param(s("C"), codigo);
    ClienteNFe l;
    if (!q.proxima())
        return l;
    const auto t = [&](const char* col) { return q.texto(s(col)); };
    l.achado = true;
    l.tipo = static_cast<int>(q.inteiro(s("TIPO")));
    l.nome = t("NOME"), l.cpf = t("CPF"), l.cep = t("CEP"), l.endereco = t("ENDERECO"), l.numero = t("NUMERO");
    l.complemento = t("COMPLEMENTO"), l.bairro = t("BAIRRO"), l.codMunicipio = t("COD_MUNICIPIO_IBGE");
    l.cidade = t("CIDADE"), l.uf = t("UF"), l.telefone1 = t("TELEFONE1"), l.rg = t("RG"), l.email = t("EMAIL");
    return l;
}

TransportadorNFe lerTransportador(db::Conexao& c, const QString& codigo) {
    TransportadorNFe l;
    if (codigo.trimmed().isEmpty())
        return l;
    db::Consulta q(c, QStringLiteral("select CPF, NOME, RG, ENDERECO, NUMERO, CIDADE, UF from c000010 "
                                     "where CODIGO = :C"));
    q.param(s("C"), codigo);
    if (!q.proxima())
        return l;
    const auto t = [&](const char* col) { return q.texto(s(col)); };
    l.achado = true;
    l.cpf = t("CPF"), l.nome = t("NOME"), l.rg = t("RG"), l.endereco = t("ENDERECO"), l.numero = t("NUMERO");
    l.cidade = t("CIDADE"), l.uf = t("UF");
    return l;
}

void lerProdutos(db::Conexao& c, const QString& codNota, FontesNFe& f) {
    db::Consulta q(c, QStringLiteral(
                          "select CODIGO, PRODUTO, CODBARRA, UNIDADE, CLASSIFICACAO_FISCAL, CEST, TIPO, COMB_COD_ANP, "
                          "COMB_DESC_ANP, CODRECEITA, VEIC_ESPECIE, VEIC_TIPO, VEIC_COD_MARCA, VEIC_COR, "
                          "VEIC_TIPO_COMBUSTIVEL, VEIC_SERIE, VEIC_RENAVAM, VEIC_CHASSI, VEIC_NUMERO_MOTOR, "
                          "VEIC_ANO_FABRICACAO, VEIC_ANO_MODELO from c000025 where CODIGO in "
                          "(select CODPRODUTO from c000062 where CODNOTA = :N)"));
    q.param(s("N"), codNota);
    while (q.proxima()) {
        const auto t = [&](const char* col) { return q.texto(s(col)); };
        ProdutoNFe p;
        p.produto = t("PRODUTO"), p.codBarra = t("CODBARRA"), p.unidade = t("UNIDADE");
        p.classificacao = t("CLASSIFICACAO_FISCAL"), p.cest = t("CEST"), p.tipo = t("TIPO");
        p.combCodAnp = t("COMB_COD_ANP"), p.combDescAnp = t("COMB_DESC_ANP"), p.codReceita = t("CODRECEITA");
        p.veicEspecie = t("VEIC_ESPECIE"), p.veicTipo = t("VEIC_TIPO"), p.veicCodMarca = t("VEIC_COD_MARCA");
        p.veicCor = t("VEIC_COR"), p.veicTipoCombustivel = t("VEIC_TIPO_COMBUSTIVEL"), p.veicSerie = t("VEIC_SERIE");
        p.veicRenavam = t("VEIC_RENAVAM"), p.veicChassi = t("VEIC_CHASSI"), p.veicNumeroMotor = t("VEIC_NUMERO_MOTOR");
        p.veicAnoFabricacao = static_cast<int>(q.inteiro(s("VEIC_ANO_FABRICACAO")));
        p.veicAnoModelo = static_cast<int>(q.inteiro(s("VEIC_ANO_MODELO")));
        f.produtos[t("CODIGO")] = p;
    }
}

void lerAliquotas(db::Conexao& c, FontesNFe& f) {
    std::set<QString> ncms;
    for (const ItemNota& i : f.nota.itens)
        if (const QString d = core::somenteNumero(i.classificacao); !d.isEmpty())
            ncms.insert(d);
    if (!ncms.empty()) {
        db::Consulta& q = c.preparada(QStringLiteral("select first 1 ALIQNAC, ALIQIMP from IBPT_ALIQUOTAS "
                                                     "where NCM = :N"));
        for (const QString& ncm : ncms) {
            q.param(s("N"), ncm);
            if (q.proxima())
                f.ibpt[ncm] = {q.real(s("ALIQNAC")), q.real(s("ALIQIMP"))};
            q.fechar();
        }
    }
    if (!f.cliente.uf.trimmed().isEmpty()) {
        db::Consulta q(c, QStringLiteral("select ALIQ, ALIQST, ALIQIMPORTADO, FCP from ICM_PARTILHA where UF = :U"));
        q.param(s("U"), f.cliente.uf.trimmed().toUpper());
        if (q.proxima())
            f.partilha = PartilhaUf{q.real(s("ALIQ")), q.real(s("ALIQST")), q.real(s("ALIQIMPORTADO")),
                                    q.real(s("FCP"))};
    }
}

std::optional<FormasNFe> lerFormas(db::Conexao& c, const QString& codNota) {
    db::Consulta q(c, QStringLiteral("select FORMA_DINHEIRO, FORMA_CHEQUE, FORMA_CARTAO_CRED, FORMA_CARTAO_DEB, "
                                     "FORMA_CREDIARIO, FORMA_CONVENIO, FORMA_OUTROS, FORMA_BOLETO, TROCO "
                                     "from c000061_1 where CODNOTA = :N"));
    q.param(s("N"), codNota);
    if (!q.proxima())
        return std::nullopt;
    const auto m = [&](const char* col) { return q.moeda(s(col)); };
    return FormasNFe{m("FORMA_DINHEIRO"),  m("FORMA_CHEQUE"),   m("FORMA_CARTAO_CRED"),
                     m("FORMA_CARTAO_DEB"), m("FORMA_CREDIARIO"), m("FORMA_CONVENIO"),
                     m("FORMA_OUTROS"),    m("FORMA_BOLETO"),    m("TROCO")};
}

// The code and emission time of the note "Enviar" sent: its key was built from
// them, and a rebuild must give the same key.
void lerNotaGuardada(FontesNFe& f) {
    const QString chave = core::somenteNumero(f.nota.chave);
    if (chave.size() != 44)
        return;
    f.cNFGuardado = chave.mid(35, 8).toInt();
    QFile arquivo(f.nota.nfeXml);
    if (f.nota.nfeXml.isEmpty() || !arquivo.open(QIODevice::ReadOnly))
        return;
    try {
        TNFe guardada;
        guardada.SetXMLString(TNotasFiscais::DecodificarXML(arquivo.readAll()));
        if (core::somenteNumero(guardada.infNFe.ID) == chave && !guardada.Ide.dEmi.dataZero())
            f.dhEmiGuardado = guardada.Ide.dEmi;
    } catch (const std::exception&) {
        // An unreadable file leaves the emission time to the invoice's date; the code alone keeps the key.
    }
}

// A whole number from a stored text, or the refusal naming the field and value.
int inteiro(const QString& texto, const QString& campo, const QString& guardado = {}) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw RecusaNFe(QStringLiteral("%1 \"%2\" não é um número inteiro.").arg(campo, guardado.isNull() ? texto : guardado));
    return v;
}

QString digitosDoCnpj(const QString& texto, const QString& campo) {
    const QString c = core::caracteresCnpj(texto);
    for (QChar ch : c)
        if (!ch.isDigit())
            throw RecusaNFe(QStringLiteral("%1 \"%2\" tem letras, e o leiaute da NF-e só aceita CNPJ numérico.")
                                .arg(campo, texto));
    return core::somenteNumero(texto);
}

int crtDe(const LojaNFe& l) {
    const QString c = l.crt.trimmed();
    if (c == QLatin1String("1") || c == QLatin1String("2") || c == QLatin1String("3"))
        return c.toInt();
    throw RecusaNFe(QStringLiteral("O regime tributário da loja (CRT) \"%1\" é desconhecido: use 1, 2 ou 3.").arg(l.crt));
}

DataHora comHora(const QDate& data, const QTime& hora) { return DataHora::de(QDateTime(data, hora)); }

void preencherIde(const FontesNFe& f, TNFe& n, const QDateTime& agora) {
    const NotaSaida& nota = f.nota;
    TIde& i = n.Ide;
    i.natOp = nota.natureza;
    i.nNF = inteiro(nota.numero, QStringLiteral("O número da nota (NUMERO)"));
    i.serie = inteiro(nota.serie, QStringLiteral("A série da nota (SERIE_NF)"));
    i.modelo = 55;
    // Drawn from the system's cryptographic source once per build; a note
    // already sent keeps the code of its key.
    i.cNF = f.cNFGuardado > 0 ? f.cNFGuardado : GerarCodigoDFe(i.nNF);
    i.dEmi = f.dhEmiGuardado ? *f.dhEmiGuardado : comHora(nota.data, agora.time());
    if (nota.dataSaida.isValid())
        i.dSaiEnt = i.hSaiEnt = comHora(nota.dataSaida, agora.time());
    bool ok = false;
    i.indPres = StrToPresencaComprador(ok, QString::number(nota.indpres));
    static const TpcnFinalidadeNFe kFinalidade[] = {fnNormal, fnComplementar, fnAjuste, fnDevolucao};
    if (nota.tipoFinalidade >= 0 && nota.tipoFinalidade <= 3)
        i.finNFe = kFinalidade[nota.tipoFinalidade];
    i.tpNF = nota.movimento.trimmed() == QLatin1String("S") ? tnSaida : tnEntrada;
    i.indPag = nota.fatTipo.value_or(1) == 1 ? ipVista : ipPrazo;
    i.verProc = QStringLiteral("8.0");
    const QString municipio = f.loja.codMunicipio.trimmed();
    i.cMunFG = inteiro(municipio, QStringLiteral("O código de município da loja (COD_MUNICIPIO_IBGE)"));
    i.cUF = municipio.left(2).toInt();
    i.idDest = f.loja.uf.trimmed().toUpper() != f.cliente.uf.trimmed().toUpper() ? doInterestadual : doInterna;
    const QString rg = f.cliente.rg.trimmed().toUpper();
    i.indFinal = f.cliente.tipo == 1 || rg.isEmpty() || rg == QLatin1String("ISENTO") ? cfConsumidorFinal : cfNao;
    i.procEmi = peAplicativoContribuinte;
    n.infNFe.ID = nota.numero;
    for (const NotaReferenciada& r : nota.referenciadas)
        if (!r.chave.trimmed().isEmpty())
            i.NFref.New().refNFe = core::somenteNumero(r.chave);
}

void preencherEmitente(const LojaNFe& l, int crt, TEmit& e) {
    e.CNPJCPF = digitosDoCnpj(l.cnpj, QStringLiteral("O CNPJ da loja (CNPJ)"));
    const QString ie = l.ie.trimmed().toUpper();
    e.IE = ie == QLatin1String("ISENTO") ? ie : core::somenteNumero(ie);
    e.IM = core::somenteNumero(l.im);
    e.CNAE = core::somenteNumero(l.cnae);
    static const TpcnCRT kCrt[] = {crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal};
    e.CRT = kCrt[crt - 1];
    e.xNome = e.xFant = l.filial.trimmed();
    TenderEmit& a = e.EnderEmit;
    // The layout's phone is digits only.
    a.fone = core::somenteNumero(l.telefone);
    a.CEP = inteiro(core::somenteNumero(l.cep), QStringLiteral("O CEP da loja (CEP)"), l.cep);
    a.xLgr = l.endereco.trimmed();
    a.nro = l.numero.trimmed();
    a.xCpl = l.complemento.trimmed();
    a.xBairro = l.bairro.trimmed();
    a.cMun = inteiro(l.codMunicipio, QStringLiteral("O código de município da loja (COD_MUNICIPIO_IBGE)"));
    a.xMun = l.cidade.trimmed();
    a.UF = l.uf.trimmed().toUpper();
    a.cPais = 1058;
    a.xPais = QStringLiteral("BRASIL");
}

void preencherDestinatario(const ClienteNFe& c, TDest& d) {
    d.xNome = c.nome.trimmed();
    d.CNPJCPF = digitosDoCnpj(c.cpf, QStringLiteral("O CPF/CNPJ do cliente (CPF)"));
    TenderDest& a = d.EnderDest;
    a.CEP = inteiro(core::somenteNumero(c.cep), QStringLiteral("O CEP do cliente (CEP)"), c.cep);
    a.xLgr = c.endereco.trimmed();
    a.nro = c.numero.trimmed();
    a.xCpl = c.complemento.trimmed();
    a.xBairro = c.bairro.trimmed();
    a.cMun = inteiro(c.codMunicipio, QStringLiteral("O código de município do cliente (COD_MUNICIPIO_IBGE)"));
    a.xMun = c.cidade.trimmed();
    a.UF = c.uf.trimmed().toUpper();
    a.fone = core::somenteNumero(c.telefone1);
    a.cPais = 1058;
    a.xPais = QStringLiteral("BRASIL");
    const QString rg = c.rg.trimmed().toUpper();
    if (c.tipo == 1) {
        d.indIEDest = inNaoContribuinte;
        d.IE.clear();
    } else if (c.tipo == 2) {
        if (rg.isEmpty())
            d.indIEDest = inNaoContribuinte, d.IE.clear();
        else if (rg == QLatin1String("ISENTO"))
            d.indIEDest = inIsento, d.IE.clear();
        else
            d.indIEDest = inContribuinte, d.IE = core::somenteNumero(rg);
    }
    d.ISUF.clear();
    d.Email = c.email.trimmed();
}

void semPagamento(TNFe& n) {
    auto& p = n.pag.New();
    p.tPag = fpSemPagamento;
    p.tpIntegra = tiPagNaoIntegrado;
}

void preencherPagamento(const FontesNFe& f, TNFe& n) {
    // A return is refused with any means but "no payment" (rejection 871), whatever the breakdown says.
    if (!f.formas || n.Ide.finNFe == fnDevolucao) {
        semPagamento(n);
        return;
    }
    const FormasNFe& fm = *f.formas;
    const std::pair<Moeda, TpcnFormaPagamento> formas[] = {
        {fm.dinheiro, fpDinheiro},       {fm.cheque, fpCheque},       {fm.cartaoCredito, fpCartaoCredito},
        {fm.cartaoDebito, fpCartaoDebito}, {fm.crediario, fpCreditoLoja}, {fm.convenio, fpOutro},
        {fm.outros, fpOutro},           {fm.boleto, fpBoletoBancario}};
    for (const auto& [valor, forma] : formas)
        if (valor > Moeda()) {
            auto& p = n.pag.New();
            p.tPag = forma;
            p.vPag = valor.arredondarPar(2);
            p.tpIntegra = tiPagNaoIntegrado;
        }
    // The layout needs one payment at least: a breakdown of zeros is no payment.
    if (n.pag.Count() == 0)
        semPagamento(n);
    if (fm.troco > Moeda())
        n.pag.vTroco = fm.troco.arredondarPar(2);
}

void preencherCobranca(const NotaSaida& nota, TCobr& c) {
    c.Fat.nFat = nota.numero;
    c.Fat.vOrig = c.Fat.vLiq = nota.totalNota.arredondarPar(2);
    c.Fat.vDesc = Moeda();
    const int quantas = static_cast<int>(nota.duplicatas.size());
    for (int k = 1; k <= quantas; ++k) {
        auto& d = c.Dup.New();
        d.nDup = QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
        for (const Duplicata& dup : nota.duplicatas)
            if (dup.numero.trimmed().toInt() == k) {
                if (dup.vencimento.isValid())
                    d.dVenc = DataHora::de(dup.vencimento);
                d.vDup = dup.valor.arredondarPar(2);
                break;
            }
    }
}

void preencherTransporte(const FontesNFe& f, TTransp& t) {
    const NotaSaida& nota = f.nota;
    static const TpcnModalidadeFrete kModalidade[] = {mfContaEmitente, mfContaDestinatario, mfContaTerceiros};
    if (nota.freteConta >= 0 && nota.freteConta <= 2)
        t.modFrete = kModalidade[nota.freteConta];
    else if (nota.freteConta == 9)
        t.modFrete = mfSemFrete;
    else
        t.modFrete = mfContaEmitente;
    const bool semFrete = nota.freteConta == 9;
    if (f.transportador.achado) {
        const TransportadorNFe& tr = f.transportador;
        // The layout takes the carrier's documents as digits ("ISENTO" aside), as it takes the parties'.
        t.Transporta.CNPJCPF = digitosDoCnpj(tr.cpf, QStringLiteral("O CPF/CNPJ do transportador (CPF)"));
        t.Transporta.xNome = tr.nome.trimmed();
        const QString ie = tr.rg.trimmed().toUpper();
        t.Transporta.IE = ie == QLatin1String("ISENTO") ? ie : core::somenteNumero(ie);
        if (!semFrete)
            t.Transporta.xEnder = tr.endereco.trimmed() + QStringLiteral(", ") + tr.numero.trimmed();
        t.Transporta.xMun = tr.cidade.trimmed();
        t.Transporta.UF = tr.uf;
    }
    if (!semFrete) {
        t.veicTransp.placa = nota.placa;
        t.veicTransp.UF = nota.placaUf;
    }
    auto& v = t.Vol.New();
    v.qVol = static_cast<int>(nota.volQtde);
    v.esp = nota.volEspecie;
    v.marca = nota.volMarca;
    v.nVol = nota.volNumero;
    v.pesoL = Moeda::deDouble(nota.pesoLiquido).arredondarPar(3);
    v.pesoB = Moeda::deDouble(nota.pesoBruto).arredondarPar(3);
}

QString valorBr(Moeda v) { return platform::formatarMascara(v.toDouble(), QStringLiteral("####,##0.00")); }

QString textoAdicional(const FontesNFe& f, const SomasPartilha& p) {
    QString t;
    for (const QString& linha : f.nota.inf)
        t += linha + u';';
    if (f.loja.crt.trimmed() == QLatin1String("3"))
        t += QStringLiteral(";** EC 87/2015 DIFAL valor GNRE UF destinatário ") +
             platform::formatarMascara(p.percentualDestino, QStringLiteral("#0.00")) + QStringLiteral("% R$ ") +
             valorBr(p.destino) + QStringLiteral(", valor GNRE UF remetente ") +
             platform::formatarMascara(p.percentualDestino > 0 ? 100 - p.percentualDestino : 0,
                                       QStringLiteral("#0.00")) +
             QStringLiteral("% R$ ") + valorBr(p.origem) + QStringLiteral(", valor FCP R$ ") + valorBr(p.fcp) +
             QStringLiteral(" **");
    return t;
}

}  // namespace

FontesNFe lerFontesNFe(db::Conexao& conexao, const QString& codNota) {
    FontesNFe f;
    auto nota = lerNotaSaida(conexao, codNota);
    if (!nota)
        throw RecusaNFe(QStringLiteral("A nota fiscal de código \"%1\" não está gravada.").arg(codNota));
    f.nota = std::move(*nota);
    // An invoice included from the list before any sale set the operation
    // mode has no nature of its own: the authority refuses an empty natOp,
    // so it takes its CFOP's, as the text file for the outside emitter does.
    if (f.nota.natureza.trimmed().isEmpty()) {
        db::Consulta q(conexao, QStringLiteral("select first 1 NATUREZA from c000030 where CFOP = :cfop"));
        q.param(s("cfop"), f.nota.cfop);
        if (q.proxima())
            f.nota.natureza = q.texto(s("NATUREZA")).trimmed().left(60);
    }
    f.loja = lerLoja(conexao, f.nota.codfilial);
    f.cliente = lerCliente(conexao, f.nota.codcliente);
    f.transportador = lerTransportador(conexao, f.nota.codtransportador);
    lerProdutos(conexao, codNota, f);
    lerAliquotas(conexao, f);
    f.formas = lerFormas(conexao, codNota);
    {
        db::Consulta q(conexao, QStringLiteral("select first 1 CADASTRO_PRODUTO from c000001"));
        if (q.proxima())
            f.cadastroProduto = q.texto(s("CADASTRO_PRODUTO"));
    }
    lerNotaGuardada(f);
    return f;
}

void preencherNFe(const FontesNFe& f, TNFe& n, const QDateTime& agora) {
    if (!f.loja.achada)
        throw RecusaNFe(QStringLiteral("A loja da nota (CODFILIAL) \"%1\" não está cadastrada.").arg(f.nota.codfilial));
    if (!f.cliente.achado)
        throw RecusaNFe(
            QStringLiteral("O cliente da nota (CODCLIENTE) \"%1\" não está cadastrado.").arg(f.nota.codcliente));
    const int crt = crtDe(f.loja);
    preencherIde(f, n, agora);
    preencherEmitente(f.loja, crt, n.Emit);
    preencherDestinatario(f.cliente, n.Dest);
    const SomasPartilha partilha = preencherItens(f, crt, agora.date().year(), n);
    fecharTotaisNFe(n, f.nota.totalNota);
    preencherPagamento(f, n);
    preencherCobranca(f.nota, n.Cobr);
    preencherTransporte(f, n.Transp);
    n.InfAdic.infCpl = textoAdicional(f, partilha);
}

QString MontarNFe(db::Conexao& conexao, TDUVoNFe& componente, const QString& codNota, const QDateTime& agora) {
    const FontesNFe fontes = lerFontesNFe(conexao, codNota);
    TNotasFiscais& lista = componente.NotasFiscais();
    lista.Clear();
    NotaFiscal& nota = lista.Add();
    preencherNFe(fontes, nota.NFe(), agora);
    {
        // Signing alone saves nothing: the file is written once, after every check.
        auto& arquivos = componente.Configuracoes().Arquivos;
        const bool salvar = arquivos.Salvar;
        arquivos.Salvar = false;
        try {
            nota.Assinar();
        } catch (...) {
            arquivos.Salvar = salvar;
            throw;
        }
        arquivos.Salvar = salvar;
    }
    if (!nota.ValidarRegrasdeNegocios(DataHora::de(agora)))
        throw RecusaNFe(nota.ErroRegrasdeNegocios());
    nota.Validar();
    auto& arquivos = componente.Configuracoes().Arquivos;
    const QString pasta = arquivos.GetPathNFe(nota.NFe().Ide.dEmi, nota.NFe().Emit.CNPJCPF, 55);
    if (!nota.GravarXML({}, pasta))
        throw RecusaNFe(QStringLiteral("Não foi possível gravar o arquivo da NF-e em \"%1\".").arg(pasta));
    return nota.NomeArq;
}

}  // namespace fiscal
