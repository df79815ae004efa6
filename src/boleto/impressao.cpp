/*
 * Links a slip printer to its slip component and turns the component's bank, issuer and titles
 * into the plain rows the slip templates read. The link has two ends: this class reads its own
 * pointer but leaves the writing of it to the component, which is a friend. montarDados takes its
 * logo folder from DirLogo, asks the bank for the composed fields and cuts most texts to a column
 * width. The logo folder and the full output name are worked out on first reading and then kept,
 * so the setters have to reset what was kept.
 */
#include "boleto/impressao.h"

#include "boleto/erro.h"
#include "platform/caminhos.h"

#include <QFileInfo>

namespace boleto {

namespace {

// A backslash, or a colon as the second character, marks a Windows path, so "C:/Logos" is mapped
// too, while "/opt/logos" comes back unchanged. The size is tested first because a text of one
// character has no index 1.
QString pastaLocal(const QString& caminho) {
    if (caminho.contains(u'\\') || (caminho.size() >= 2 && caminho[1] == u':'))
        return platform::mapearCaminho(caminho);
    return caminho;
}

}  // namespace

QString cepImpresso(const QString& cep) {
    const QString d = ApenasDigitos(cep);
    return d.size() == 8 ? d.left(5) + u'-' + d.mid(5) : d;
}

// The component holds a plain pointer to its printer, so it is told to let go before that pointer
// would dangle.
TDUVoBoletoFCClass::~TDUVoBoletoFCClass() {
    if (boleto_)
        boleto_->setDUVoBoletoFC(nullptr);
}

// Asks the components to change the link and does not assign boleto_ itself. The old component is
// released before the new one is asked to adopt this printer; null only unlinks.
void TDUVoBoletoFCClass::setDUVoBoleto(TDUVoBoleto* boleto) {
    if (boleto == boleto_)
        return;
    if (boleto_)
        boleto_->setDUVoBoletoFC(nullptr);
    if (boleto)
        boleto->setDUVoBoletoFC(this);
}

QString TDUVoBoletoFCClass::DirLogo() {
    if (dirLogo_.isEmpty())
        dirLogo_ = platform::sDiretorioAplicacao() + QStringLiteral("/Logos");
    return dirLogo_;
}

// Trailing separators go because ArquivoLogo adds its own slash. A blank text empties the setting,
// and the next DirLogo call then fills in the default again.
void TDUVoBoletoFCClass::setDirLogo(const QString& pasta) {
    QString p = pasta.trimmed();
    while (p.endsWith(u'\\') || p.endsWith(u'/'))
        p.chop(1);
    dirLogo_ = p;
}

void TDUVoBoletoFCClass::setNomeArquivo(const QString& nome) {
    nomeArquivo_ = nome.trimmed();
    // Without this, NomeArquivoCompleto would go on returning the name built from the previous
    // setting.
    nomeCompleto_.clear();
}

// The file is named after the bank number in three digits: bank 1 gives "001.bmp", and with no
// component linked the name is "000.bmp".
QString TDUVoBoletoFCClass::ArquivoLogo() {
    const int numero = boleto_ ? boleto_->Banco.Numero() : 0;
    return pastaLocal(DirLogo()) + u'/' + InteiroZeros(numero, 3) + QStringLiteral(".bmp");
}

QString TDUVoBoletoFCClass::NomeArquivoCompleto() {
    if (nomeCompleto_.isEmpty()) {
        const QString nome = pastaLocal(nomeArquivo_);
        const qsizetype barra = nome.lastIndexOf(u'/');
        const QString pasta = barra >= 0 ? nome.left(barra) : platform::sDiretorioAplicacao();
        // With no slash barra is -1, so mid(0) takes the whole name. "/tmp/a.pdf" splits into
        // "/tmp" and "a.pdf", and "/tmp/" ends as "/tmp/boleto". No extension is added.
        const QString arquivo = nome.mid(barra + 1);
        nomeCompleto_ = pasta + u'/' + (arquivo.isEmpty() ? QStringLiteral("boleto") : arquivo);
    }
    return nomeCompleto_;
}

// Throws when no component is linked or its list is empty, so a result has at least one title and
// index 0 can be read below.
DadosBoleto TDUVoBoletoFCClass::montarDados() {
    if (!boleto_)
        throw Erro(QStringLiteral("Componente não está associado a DUVoBoleto"));
    TDUVoBoleto& b = *boleto_;
    if (b.ListadeBoletos.Count() == 0)
        throw Erro(QStringLiteral("Lista de Boletos está vazia"));

    DadosBoleto d;
    d.Banco.Numero = InteiroZeros(b.Banco.Numero(), 3).left(20);
    // The column holds one character, so a check digit of 10 or more is written as "X".
    d.Banco.Digito = b.Banco.Digito() >= 10 ? QStringLiteral("X") : QString::number(b.Banco.Digito());
    d.Banco.Nome = b.Banco.Nome().left(100);
    d.Banco.DirLogo = DirLogo().left(254);
    d.Banco.OrientacoesBanco = b.Banco.OrientacoesBanco().join(QStringLiteral("\r\n")).left(254);

    const TDUVoCedente& c = b.Cedente;
    auto& lc = d.Cedente;
    lc.Nome = c.Nome.left(100);
    // The bank builds this code from a title, but the issuer has a single row, so the first title
    // stands for the list; each title row also carries its own in CodCedente.
    lc.CodigoCedente = b.Banco.MontarCampoCodigoCedente(b.ListadeBoletos[0]).left(20);
    lc.CodigoTransmissao = c.CodigoTransmissao.left(20);
    lc.Agencia = c.Agencia().left(5);
    lc.AgenciaDigito = c.AgenciaDigito.left(2);
    lc.Conta = c.Conta().left(20);
    lc.ContaDigito = c.ContaDigito.left(2);
    lc.Modalidade = c.Modalidade.left(20);
    lc.Convenio = c.Convenio.left(20);
    lc.ResponEmissao = c.ResponEmissao;
    lc.CNPJCPF = c.CNPJCPF().left(18);
    lc.TipoInscricao = c.TipoInscricao;
    lc.Logradouro = c.Logradouro.left(100);
    lc.NumeroRes = c.NumeroRes.left(10);
    lc.Complemento = c.Complemento.left(100);
    lc.Bairro = c.Bairro.left(100);
    lc.Cidade = c.Cidade.left(100);
    lc.UF = c.UF.left(2);
    lc.CEP = cepImpresso(c.CEP);
    lc.Telefone = c.Telefone.left(10);

    // The label follows the issuer's registration type, so it is worked out once and repeated in
    // each title row.
    const QString tipoDoc = c.TipoInscricao == pFisica     ? QStringLiteral("CPF: ")
                            : c.TipoInscricao == pJuridica ? QStringLiteral("CNPJ: ")
                                                           : QStringLiteral("DOC.: ");
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TDUVoTitulo& t = b.ListadeBoletos[i];
        // A copy: the standard messages are added to it and not to the title, which would
        // otherwise collect them again at each printing.
        QStringList mensagens = t.Mensagem;
        b.AdicionarMensagensPadroes(t, mensagens);
        QString texto;
        for (const QString& m : mensagens)
            texto += m + QStringLiteral("\r\n");

        LinhaTitulo l;
        l.NossoNum = b.Banco.MontarCampoNossoNumero(t).left(100);
        l.CodCedente = b.Banco.MontarCampoCodigoCedente(t).left(100);
        // The barcode has to be built before the typeable line, which is derived from it.
        l.CodBarras = b.Banco.MontarCodigoBarras(t).left(100);
        l.LinhaDigitavel = b.Banco.MontarLinhaDigitavel(l.CodBarras, t).left(100);
        l.TipoDoc = tipoDoc;
        l.Vencimento = t.Vencimento();
        l.DataDocumento = t.DataDocumento;
        l.NumeroDocumento = t.NumeroDocumento.left(20);
        l.TotalParcelas = t.TotalParcelas();
        l.Parcela = t.Parcela();
        l.EspecieDoc = t.EspecieDoc.left(10);
        l.EspecieMod = t.EspecieMod.left(10);
        l.Aceite = t.Aceite;
        l.DataProcessamento = t.DataProcessamento;
        l.NossoNumero = t.NossoNumero().left(20);
        l.Carteira = b.Banco.MontarCampoCarteira(t).left(20);
        l.ValorDocumento = t.ValorDocumento();
        l.LocalPagamento = t.LocalPagamento.left(100);
        l.ValorMoraJuros = t.ValorMoraJuros;
        l.ValorDesconto = t.ValorDesconto;
        l.ValorAbatimento = t.ValorAbatimento;
        l.DataMoraJuros = t.DataMoraJuros;
        l.DataDesconto = t.DataDesconto;
        l.DataAbatimento = t.DataAbatimento;
        l.DataProtesto = t.DataProtesto();
        l.PercentualMulta = t.PercentualMulta;
        // The limit counts the two line-break characters after each message as well.
        l.Mensagem = texto.left(400);
        l.OcorrenciaOriginal = t.OcorrenciaOriginal.Tipo;
        l.Instrucao1 = t.Instrucao1.left(300);
        l.Instrucao2 = t.Instrucao2.left(300);
        l.TextoLivre = t.TextoLivre.left(2000);
        const TDUVoSacado& s = t.Sacado;
        l.Sacado_NomeSacado = s.NomeSacado.left(100);
        l.Sacado_CNPJCPF = s.CNPJCPF.left(18);
        l.Sacado_Logradouro = s.Logradouro.left(100);
        l.Sacado_Complemento = s.Complemento.left(100);
        l.Sacado_Numero = s.Numero.left(10);
        l.Sacado_Bairro = s.Bairro.left(100);
        l.Sacado_Cidade = s.Cidade.left(100);
        l.Sacado_UF = s.UF.left(2);
        l.Sacado_CEP = cepImpresso(s.CEP);
        l.Sacado_Avalista = s.Avalista().left(100);
        l.Sacado_Avalista_CNPJCPF = s.SacadoAvalista.CNPJCPF.left(18);
        l.Sacado_Fone = s.Fone.left(100);
        d.Titulo.push_back(std::move(l));
    }
    return d;
}

}  // namespace boleto
