/*
 * Issues bank slips: reads the issuer, the payer and the instalments, numbers and calculates the
 * slips, records the numbers, prints, and writes the remittance file on request. The entry points
 * for renegotiations, chosen instalments and single slips prepare their documents and meet in
 * emitirCobranca, which drives a ContaCorrenteCobranca through named members. The implementation
 * here stores those members and turns them into titles of the boleto engine when asked to
 * calculate. The order matters: slips are calculated and the output checked before any number is
 * committed, and numbers are committed before printing. The pre-printed form takes a separate path
 * that neither numbers slips nor writes to the database.
 */
#include "financeiro/componente_boleto.h"

#include "boleto/boleto.h"
#include "boleto/erro.h"
#include "boleto/impressao_fr.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/postagem.h"
#include "core/texto.h"
#include "financeiro/boleto_preimpresso.h"
#include "financeiro/cobranca.h"
#include "financeiro/parcelas.h"
#include "platform/caminhos.h"
#include "platform/mascara.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace financeiro {

namespace {

using boleto::TDUVoBoleto;
using boleto::TDUVoTitulo;

// The account member names definir accepts. A name outside the set raises an error instead of
// being stored where nothing would read it, so a new setting must be added here as well as in
// emitirCobranca.
const QSet<QString>& membrosConta() {
    static const QSet<QString> m{
        QStringLiteral("ArquivoRemessa.Layout"), QStringLiteral("ArquivoRemessa.Arquivo"),
        QStringLiteral("ArquivoRemessa.Diretorio"), QStringLiteral("ArquivoRemessa.Sequencia"),
        QStringLiteral("CodigoAgencia"), QStringLiteral("NumeroContaCorrente"), QStringLiteral("CodigoCedente"),
        QStringLiteral("InicioNossoNumero"), QStringLiteral("FimNossoNumero"), QStringLiteral("ProximoNossoNumero"),
        QStringLiteral("OutroDadoConfiguracao1"),
        QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo"),
        QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras"),
        QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto"),
        QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.MargemSuperior")};
    return m;
}

// The same guard for the members of one document, used by definirDocumento.
const QSet<QString>& membrosDocumento() {
    static const QSet<QString> m{
        QStringLiteral("NumeroDocumento"), QStringLiteral("NomeSacado"), QStringLiteral("CPFSacado"),
        QStringLiteral("EnderecoSacado"), QStringLiteral("BairroSacado"), QStringLiteral("CidadeSacado"),
        QStringLiteral("EstadoSacado"), QStringLiteral("CepSacado"), QStringLiteral("DataDocumento"),
        QStringLiteral("DataVencimento"), QStringLiteral("ValorDocumento"), QStringLiteral("PadroesBoleto.Demonstrativo"),
        QStringLiteral("PadroesBoleto.InstrucoesCaixa")};
    return m;
}

// The statement's lines: the font tag off, one line per "<br>".
QStringList linhasDoTexto(QString texto) {
    texto.remove(QStringLiteral("</font>"));
    // Only a tag at the very start is cut, as textoDemonstrativo writes it. Text without one, such
    // as the cashier instructions, keeps fimTag at -1 and passes through unchanged.
    const qsizetype fimTag = texto.startsWith(QStringLiteral("<font")) ? texto.indexOf(u'>') : -1;
    if (fimTag >= 0)
        texto.remove(0, fimTag + 1);
    QStringList linhas;
    // Blank lines vanish and the rest are trimmed: the statement "A<br> B<br> <br> " yields just
    // "A" and "B". Padding lines added by the text builders therefore never reach the slip.
    for (const QString& l : texto.split(QStringLiteral("<br>")))
        if (!l.trimmed().isEmpty())
            linhas << l.trimmed();
    return linhas;
}

// Text that is not a real date in this format, such as "31/02/2026" or an empty string, gives an
// invalid QDate.
QDate dataDigitada(const QString& texto) { return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy")); }

// Adapts the named-member interface to the boleto engine. Members wait in conta_ and documentos_
// until CalcularDadosBoletos translates them. One index runs through everything: documentos_[i]
// becomes title i of b_, and its number is nossos_[i].
class ContaCorrenteMotor : public ContaCorrenteCobranca {
public:
    ContaCorrenteMotor(const CedenteCobranca& cedente, const SaidaCobranca& saida) : cedente_(cedente), saida_(saida) {
        b_.Banco.setTipoCobranca(boleto::cobrancaDoBanco(cedente.codigoBanco));
        // fc_ is given the address of b_, so the object must stay where it was built;
        // contaCorrenteMotor keeps it behind a unique_ptr.
        fc_.setDUVoBoleto(&b_);
        fc_.FastReportFile = saida.modelo;
        fc_.SoftwareHouse = QStringLiteral("Ombrisa Sistemas");
        if (saida.pdf) {
            fc_.Filtro = boleto::fiPDF;
            fc_.MostrarSetup = false;
            fc_.setNomeArquivo(saida.arquivoPdf);
        }
    }

    // Setting a member again replaces its value. The layout is also translated at once, before it
    // is stored, so an unsupported one stops the run while the settings are still being filled in.
    void definir(const QString& membro, const QVariant& valor) override {
        if (!membrosConta().contains(membro))
            throw core::Erro(QStringLiteral("O componente de boletos não tem o membro \"%1\".").arg(membro));
        if (membro == QLatin1String("ArquivoRemessa.Layout")) {
            // The comparison is exact apart from surrounding spaces: "febraban240" in small
            // letters is refused.
            const QString layout = valor.toString().trimmed();
            // Only these two are written by our engine; any other would give the bank a file it cannot read.
            if (layout == QLatin1String("FEBRABAN240"))
                layoutRemessa_ = boleto::c240;
            else if (layout == QLatin1String("CNAB400"))
                layoutRemessa_ = boleto::c400;
            else
                throw core::Erro(QStringLiteral("O layout de remessa \"%1\" não é gerado por este sistema. "
                                                "Use FEBRABAN240 ou CNAB400 nas configurações de cobrança.")
                                     .arg(layout));
        }
        conta_.insert(membro, valor);
    }

    // The index returned is the handle for definirDocumento and NossoNumero.
    int adicionarDocumento() override {
        documentos_.emplace_back();
        return int(documentos_.size()) - 1;
    }

    void definirDocumento(int documento, const QString& membro, const QVariant& valor) override {
        if (!membrosDocumento().contains(membro))
            throw core::Erro(QStringLiteral("O documento de cobrança não tem o membro \"%1\".").arg(membro));
        // An index that adicionarDocumento did not give out makes at() throw std::out_of_range.
        documentos_.at(size_t(documento)).insert(membro, valor);
    }

    // Can be called after each added document: it builds titles just for the documents that have
    // none yet. A failure while a title is being filled empties both the title list and nossos_,
    // so a later call would start again from the first document.
    void CalcularDadosBoletos() override {
        // The issuer is copied to the engine once, on the first call. Agency, account or issuer
        // code defined after that no longer reach it.
        if (!cedentePronto_)
            prepararCedente();
        const qlonglong proximo = texto(QStringLiteral("ProximoNossoNumero")).toLongLong();
        const QString fim = texto(QStringLiteral("FimNossoNumero"));
        // The engine's title count is the resume point: with two titles built and a third document
        // added, the loop runs for index 2 alone.
        for (size_t i = size_t(b_.ListadeBoletos.Count()); i < documentos_.size(); ++i) {
            const QHash<QString, QVariant>& d = documentos_[i];
            auto v = [&](const char* m) { return d.value(QLatin1String(m)).toString(); };
            // The number depends on the position and not on a running counter: from "0150",
            // documents 0, 1 and 2 get 150, 151 and 152, however many calls it takes.
            const qlonglong numero = proximo + qlonglong(i);
            bool fimOk = false;
            const qlonglong ultimo = fim.toLongLong(&fimOk);
            // The last number is still usable: with an end of 200, 200 passes and 201 is refused.
            // An empty, non-numeric or zero end means no upper limit.
            if (fimOk && ultimo > 0 && numero > ultimo)
                throw core::Erro(QStringLiteral("A faixa de nosso número do cedente terminou em %1: "
                                                "atualize as configurações de cobrança.").arg(fim));
            const QDate vencimento = dataDigitada(v("DataVencimento"));
            // Tested before the title is created, so a refused date leaves no half-filled title in
            // the list.
            if (!vencimento.isValid())
                throw core::Erro(QStringLiteral("Vencimento inválido no documento \"%1\": \"%2\".")
                                     .arg(v("NumeroDocumento"), v("DataVencimento")));

            TDUVoTitulo& t = b_.CriarTituloNaLista();
            try {
                t.setVencimento(vencimento);
                t.DataDocumento = dataDigitada(v("DataDocumento"));
                t.DataProcessamento = QDateTime::currentDateTime();
                t.EspecieDoc = QStringLiteral("DM");
                t.EspecieMod = QStringLiteral("R$");
                t.NumeroDocumento = v("NumeroDocumento");
                t.setCarteira(texto(QStringLiteral("OutroDadoConfiguracao1")));
                t.setNossoNumero(QString::number(numero));
                const auto valor = core::Moeda::deTexto(v("ValorDocumento"));
                if (!valor)
                    throw core::Erro(QStringLiteral("Valor inválido no documento \"%1\": \"%2\".")
                                         .arg(v("NumeroDocumento"), v("ValorDocumento")));
                t.setValorDocumento(valor->arredondar(2));
                const QString doc = core::somenteNumero(v("CPFSacado"));
                // Fourteen digits make the payer a company; any other length, an empty document
                // included, makes it a natural person.
                t.Sacado.Pessoa = doc.size() == 14 ? boleto::pJuridica : boleto::pFisica;
                t.Sacado.NomeSacado = v("NomeSacado");
                t.Sacado.CNPJCPF = doc;
                t.Sacado.Logradouro = v("EnderecoSacado");
                t.Sacado.Bairro = v("BairroSacado");
                t.Sacado.Cidade = v("CidadeSacado");
                t.Sacado.UF = v("EstadoSacado");
                t.Sacado.CEP = core::somenteNumero(v("CepSacado"));
                // The cashier instructions are free text: they go to the slip's message lines. The layouts' instruction
                // fields take only codes of the bank's list, which these settings do not hold, so they stay empty.
                t.Mensagem = linhasDoTexto(v("PadroesBoleto.Demonstrativo"));
                // Callers send the instructions both in the statement and as cashier instructions.
                // Skipping lines already present keeps them from printing twice: statement "A",
                // "B" and instructions "A", "B" leave two message lines.
                for (const QString& instrucao : linhasDoTexto(v("PadroesBoleto.InstrucoesCaixa")))
                    if (!t.Mensagem.contains(instrucao))
                        t.Mensagem << instrucao;
                t.LocalPagamento = b_.Banco.LocalPagamento();
                // The barcode is worked out now, so a slip the bank's rules refuse stops the run before any number is spent.
                b_.Banco.MontarCodigoBarras(t);
                // What is kept is the field as the bank's rules build it, not the plain counter;
                // emitirCobranca stores this text in the instalment.
                nossos_.push_back(b_.Banco.MontarCampoNossoNumero(t));
            } catch (...) {
                // The titles and nossos_ must be emptied together. Clearing just one would break
                // the shared index and pair numbers with the wrong documents.
                b_.ListadeBoletos.Clear();
                nossos_.clear();
                throw;
            }
        }
        b_.ConferirTitulos();
        // Done once, on the first calculation that succeeds, because the template and the folder
        // are the same for the whole run.
        if (!saidaConferida_) {
            conferirSaida();
            saidaConferida_ = true;
        }
    }

    QString NossoNumero(int documento) const override { return nossos_.at(size_t(documento)); }

    void ImprimeBoletos() override {
        if (b_.ListadeBoletos.Count() == 0)
            return;
        // Every layout name prints the engine's one slip: the names are those of the old component.
        b_.Imprimir();
    }

    // Creates the folder if needed, lets the engine write the file in a temporary folder inside
    // it, then links that file under its final name. gravado_ is set only once the link exists.
    void GravaArquivoRemessa() override {
        const QString pasta = pastaRemessa();
        QDir().mkpath(pasta);
        // This test, rather than mkpath's result, decides: it also catches a path that exists but
        // is a plain file.
        if (!QFileInfo(pasta).isDir())
            throw core::Erro(QStringLiteral("Pasta de remessa inválida: %1").arg(texto(QStringLiteral("ArquivoRemessa.Diretorio"))));
        QString nome = texto(QStringLiteral("ArquivoRemessa.Arquivo"));
        if (nome.isEmpty())
            throw core::Erro(QStringLiteral("Nome do arquivo de remessa não informado."));
        // The engine writes into a folder of its own beside the target; the file then takes the first free name,
        // so a file of the same minute is never replaced.
        QTemporaryDir temporaria(pasta + QStringLiteral("/.remessa-XXXXXX"));
        if (!temporaria.isValid())
            throw core::Erro(QStringLiteral("Não foi possível gravar na pasta de remessa %1.").arg(pasta));
        b_.LayoutRemessa = layoutRemessa_;
        b_.DirArqRemessa = temporaria.path();
        b_.NomeArqRemessa = nome;
        // The sequence arrives as padded text, so "00007" is passed on as 7.
        const QString gerado = b_.GerarRemessa(texto(QStringLiteral("ArquivoRemessa.Sequencia")).toInt());
        const QFileInfo info(nome);
        // For "R_01022026_0930.txt" the second attempt is "R_01022026_0930_2.txt", the third ends
        // in "_3.txt".
        const QString base = info.completeBaseName(), sufixo = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        for (int n = 1;; ++n) {
            const QString alvo = pasta + u'/' + (n == 1 ? nome : base + u'_' + QString::number(n) + sufixo);
            // link() fails with EEXIST when the name is taken, where a rename would replace the
            // file. Hard links need both names on one file system, which the temporary folder
            // inside the target provides. When that folder is removed on return, the linked name
            // keeps the contents.
            if (::link(QFile::encodeName(gerado).constData(), QFile::encodeName(alvo).constData()) == 0) {
                gravado_ = alvo;
                return;
            }
            // Only a taken name is worth another try; any other error ends the loop at once, and
            // so does a taken name once n has passed 999.
            if (errno != EEXIST || n > 999)
                throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa %1: %2")
                                     .arg(alvo, QString::fromLocal8Bit(std::strerror(errno))));
        }
    }

    QString arquivoRemessaGravado() const override { return gravado_; }

private:
    // A member that was never defined reads as empty text, so optional settings can simply be left
    // out.
    QString texto(const QString& membro) const { return conta_.value(membro).toString().trimmed(); }

    // An empty setting means the application folder. Backslashes, a drive letter such as "C:" or a
    // relative path go through mapearCaminho; an absolute path is used as it is.
    QString pastaRemessa() const {
        QString pasta = texto(QStringLiteral("ArquivoRemessa.Diretorio"));
        if (pasta.isEmpty())
            pasta = platform::sDiretorioAplicacao();
        else if (pasta.contains(u'\\') || (pasta.size() >= 2 && pasta[1] == u':') || QDir::isRelativePath(pasta))
            pasta = platform::mapearCaminho(pasta);
        // The size test keeps the root "/" from being cut down to nothing.
        while (pasta.size() > 1 && pasta.endsWith(u'/'))
            pasta.chop(1);
        return pasta;
    }

    void prepararCedente() {
        auto& c = b_.Cedente;
        c.Nome = cedente_.nome;
        c.CodigoCedente = texto(QStringLiteral("CodigoCedente"));
        c.Convenio = cedente_.convenio.trimmed();
        c.setAgencia(texto(QStringLiteral("CodigoAgencia")));
        c.AgenciaDigito = cedente_.agenciaDigito.trimmed();
        c.setConta(texto(QStringLiteral("NumeroContaCorrente")));
        c.ContaDigito = cedente_.contaDigito.trimmed();
        const QString doc = core::caracteresCnpj(cedente_.cnpj);
        if (!doc.isEmpty()) {
            // Eleven characters mean a natural person, any other length a company. With no
            // document at all, the engine's own defaults stay in place.
            c.TipoInscricao = doc.size() == 11 ? boleto::pFisica : boleto::pJuridica;
            c.setCNPJCPF(doc);
        }
        cedentePronto_ = true;
    }

    // The template and the PDF's folder are checked before any number is spent.
    void conferirSaida() {
        fc_.CarregarModelo();
        if (saida_.pdf) {
            // Unlike the remittance folder, the PDF's folder is not created here: it must already
            // exist and be writable.
            const QFileInfo pasta(QFileInfo(fc_.NomeArquivoCompleto()).absolutePath());
            if (!pasta.isDir() || !pasta.isWritable())
                throw core::Erro(QStringLiteral("Não foi possível gravar o PDF: a pasta %1 não existe ou não "
                                                "permite gravação.").arg(pasta.filePath()));
        }
    }

    CedenteCobranca cedente_;
    SaidaCobranca saida_;
    // Declared before fc_, which points to it, so that it is destroyed after fc_.
    TDUVoBoleto b_;
    boleto::TDUVoBoletoFCFR fc_;
    boleto::TDUVoLayoutRemessa layoutRemessa_ = boleto::c400;
    QHash<QString, QVariant> conta_;
    std::vector<QHash<QString, QVariant>> documentos_;
    std::vector<QString> nossos_;
    bool cedentePronto_ = false, saidaConferida_ = false;
    QString gravado_;
};

// The issuer's row as read. NOSSONUMERO_PROXIMO must stay untrimmed, because the update that
// advances it compares the column with this exact text.
struct Cedente {
    QString CODIGO, CODCONTA, CODIGO_CEDENTE, NOSSONUMERO_INICIO, NOSSONUMERO_FIM, NOSSONUMERO_PROXIMO,
        VARIACAO_MODALIDADE, ARQUIVO_LOGOMARCA, TIPO_BOLETO, MARGEM_SUPERIOR, REMESSA_LOCAL, REMESSA_LAYOUT;
    int REMESSA_UTILIZA = 0;
    int REMESSA_SEQUENCIA = 0;
    // Remembers a null REMESSA_SEQUENCIA. In SQL "= null" matches no row, so the later update has
    // to choose "is null" instead.
    bool sequenciaNula = true;
    QString agencia;
    CedenteCobranca conta;
};

// The left join lets an issuer load even when its account is missing from c000041; the error is
// raised only when the configuration itself is absent.
Cedente lerCedente(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral(
        "select c.CODIGO, c.DESCRICAO, c.CODCONTA, c.CODCONTADIG, c.AGENCIADIG, c.CODIGO_CEDENTE, c.CNPJ, c.CONVENIO, "
        "c.ARQUIVO_LOGOMARCA, c.TIPO_BOLETO, c.NOSSONUMERO_INICIO, c.NOSSONUMERO_FIM, c.NOSSONUMERO_PROXIMO, "
        "c.VARIACAO_MODALIDADE, c.MARGEM_SUPERIOR, c.REMESSA_UTILIZA, c.REMESSA_LOCAL, c.REMESSA_SEQUENCIA, "
        "c.REMESSA_LAYOUT, cc.AGENCIA, cc.CODBANCO from c000064 c left join c000041 cc on cc.CONTA = c.CODCONTA "
        "where c.CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        throw core::Erro(QStringLiteral("Cedente/Conta não localizado!"));
    Cedente c;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.CODCONTA = q.texto(QStringLiteral("CODCONTA"));
    c.CODIGO_CEDENTE = q.texto(QStringLiteral("CODIGO_CEDENTE"));
    c.NOSSONUMERO_INICIO = q.texto(QStringLiteral("NOSSONUMERO_INICIO"));
    c.NOSSONUMERO_FIM = q.texto(QStringLiteral("NOSSONUMERO_FIM"));
    c.NOSSONUMERO_PROXIMO = q.texto(QStringLiteral("NOSSONUMERO_PROXIMO"));
    c.VARIACAO_MODALIDADE = q.texto(QStringLiteral("VARIACAO_MODALIDADE"));
    c.ARQUIVO_LOGOMARCA = q.texto(QStringLiteral("ARQUIVO_LOGOMARCA"));
    c.TIPO_BOLETO = q.texto(QStringLiteral("TIPO_BOLETO"));
    c.MARGEM_SUPERIOR = q.texto(QStringLiteral("MARGEM_SUPERIOR"));
    c.REMESSA_UTILIZA = int(q.inteiro(QStringLiteral("REMESSA_UTILIZA")));
    c.REMESSA_LOCAL = q.texto(QStringLiteral("REMESSA_LOCAL"));
    c.sequenciaNula = q.ehNulo(QStringLiteral("REMESSA_SEQUENCIA"));
    c.REMESSA_SEQUENCIA = int(q.inteiro(QStringLiteral("REMESSA_SEQUENCIA")));
    c.REMESSA_LAYOUT = q.texto(QStringLiteral("REMESSA_LAYOUT"));
    c.agencia = q.texto(QStringLiteral("AGENCIA"));
    c.conta.codigoBanco = q.texto(QStringLiteral("CODBANCO"));
    c.conta.agenciaDigito = q.texto(QStringLiteral("AGENCIADIG"));
    c.conta.contaDigito = q.texto(QStringLiteral("CODCONTADIG"));
    c.conta.nome = q.texto(QStringLiteral("DESCRICAO"));
    c.conta.cnpj = q.texto(QStringLiteral("CNPJ"));
    c.conta.convenio = q.texto(QStringLiteral("CONVENIO"));
    return c;
}

// The numbering columns must read as whole numbers before anything is set; an
// empty margin is no margin, an empty next number is refused.
void conferirNumeracao(const Cedente& c) {
    bool ok = false;
    c.NOSSONUMERO_PROXIMO.trimmed().toLongLong(&ok);
    if (!ok)
        throw core::Erro(QStringLiteral("Próximo Nosso Número inválido (\"%1\"): informe um número inteiro nas "
                                        "configurações de cobrança.").arg(c.NOSSONUMERO_PROXIMO.trimmed()));
    // Only the margin is filled in this scratch configuration, so the shared check of the
    // pre-printed form judges the margin and finds defaults everywhere else.
    ConfigPreImpresso cfg;
    cfg.MARGEM_SUPERIOR = c.MARGEM_SUPERIOR;
    const QString erro = conferirConfigPreImpresso(cfg);
    if (!erro.isEmpty())
        throw core::Erro(erro);
}

// Carries two amounts because the callers charge different ones: boletosRenegociacao takes
// `restante`, while boletosParcelas and the pre-printed form take VALOR_ATUAL.
struct ParcelaLida {
    QString CODIGO;
    QDateTime DATA_EMISSAO, DATA_VENCIMENTO;
    core::Moeda VALOR_ATUAL, restante;
};

// Reads one instalment per query, which keeps the order of `codigos`, and that order decides which
// slip gets which number. One missing code stops the whole run. The same day and interest settings
// serve the entire list.
std::vector<ParcelaLida> lerParcelas(db::Conexao& conexao, const QStringList& codigos) {
    const ConfiguracaoJuros juros = lerConfiguracaoJuros(conexao);
    const QDate hoje = QDate::currentDate();
    std::vector<ParcelaLida> r;
    for (const QString& codigo : codigos) {
        db::Consulta q(conexao, QStringLiteral("select CODIGO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_PAGAMENTO, "
                                               "VALOR_ATUAL, SITUACAO from c000049 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), codigo);
        if (!q.proxima())
            throw core::Erro(QStringLiteral("Parcela %1 não localizada!").arg(codigo));
        ParcelaLida p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        p.DATA_EMISSAO = q.dataHora(QStringLiteral("DATA_EMISSAO"));
        p.DATA_VENCIMENTO = q.dataHora(QStringLiteral("DATA_VENCIMENTO"));
        p.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
        ParcelaReceber pr;
        pr.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
        pr.VALOR_ATUAL = p.VALOR_ATUAL;
        pr.DATA_VENCIMENTO = p.DATA_VENCIMENTO;
        pr.DATA_PAGAMENTO = q.dataHora(QStringLiteral("DATA_PAGAMENTO"));
        p.restante = calcularParcela(pr, hoje, juros).RESTANTE;
        r.push_back(p);
    }
    return r;
}

// Due date order makes the slip numbers rise with the due dates; CODIGO settles ties so the order
// is repeatable. A sale without instalments gives an empty list, not an error.
QStringList codigosDaVenda(db::Conexao& conexao, const QString& codigoVenda) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000049 where CODVENDA = :venda "
                                           "order by DATA_VENCIMENTO, CODIGO"));
    q.param(QStringLiteral("venda"), codigoVenda);
    QStringList r;
    while (q.proxima())
        r << q.texto(QStringLiteral("CODIGO"));
    return r;
}

// A missing date becomes empty text. For the due date, CalcularDadosBoletos then refuses the slip.
QString dataTexto(const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// value() returns an empty string past the end, so the result has exactly three entries: {"A"}
// becomes {"A", "", ""} and a fourth is dropped.
QStringList tres(const QStringList& l) { return {l.value(0), l.value(1), l.value(2)}; }

}  // namespace

std::unique_ptr<ContaCorrenteCobranca> contaCorrenteMotor(const CedenteCobranca& cedente, const SaidaCobranca& saida) {
    return std::make_unique<ContaCorrenteMotor>(cedente, saida);
}

namespace {

// Shared by both payer queries. sacadoDaLinha reads these columns by name, so one removed here
// must go there too.
const QString kColunasSacado = QStringLiteral("CODIGO, NOME, CPF, ENDERECO, BAIRRO, CIDADE, UF, CEP");

// The values follow the field order of SacadoCobranca, where the client's code comes last although
// the query selects it first.
SacadoCobranca sacadoDaLinha(const db::Consulta& q) {
    SacadoCobranca s{q.texto(QStringLiteral("NOME")),   q.texto(QStringLiteral("CPF")),
                     q.texto(QStringLiteral("ENDERECO")), q.texto(QStringLiteral("BAIRRO")),
                     q.texto(QStringLiteral("CIDADE")), q.texto(QStringLiteral("UF")),
                     q.texto(QStringLiteral("CEP")),    q.texto(QStringLiteral("CODIGO"))};
    return s;
}

}  // namespace

SacadoCobranca lerSacado(db::Conexao& conexao, const QString& codigoCliente) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000007 where CODIGO = :codigo").arg(kColunasSacado));
    q.param(QStringLiteral("codigo"), codigoCliente);
    if (!q.proxima())
        throw core::Erro(QStringLiteral("Cliente/Sacado não localizado!"));
    return sacadoDaLinha(q);
}

// boletosParcelas writes this text to the instalment's TIPO. Empty when c000001 has no row.
QString formaPagamentoBoleto(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select BOLETO_FORMAPGTO from c000001"));
    return q.proxima() ? q.texto(QStringLiteral("BOLETO_FORMAPGTO")) : QString();
}

QList<SacadoCobranca> listarSacados(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000007 order by NOME").arg(kColunasSacado));
    QList<SacadoCobranca> r;
    while (q.proxima())
        r << sacadoDaLinha(q);
    return r;
}

// Always writes six lines, filling missing ones with blanks and ignoring extra ones. linhasDoTexto
// undoes this format, so the opening tag and the "<br>" must change in both.
QString textoDemonstrativo(const QStringList& seisLinhas) {
    QString t = QStringLiteral("<font face=\"Courier New\" size = \"\">");
    for (int i = 0; i < 6; ++i)
        t += seisLinhas.value(i) + QStringLiteral("<br> ");
    return t + QStringLiteral("</font>");
}

// Here the break comes before each line, and there are always three: {"A"} gives "<br>A<br><br>".
QString textoInstrucoesCaixa(const QStringList& tresLinhas) {
    QString t;
    for (int i = 0; i < 3; ++i)
        t += QStringLiteral("<br>") + tresLinhas.value(i);
    return t;
}

// 1 February 2026 at 09:30 gives "R_01022026_0930.txt". Two files of the same minute get the same
// name here; GravaArquivoRemessa tells them apart with a suffix.
QString nomeArquivoRemessa(const QDateTime& agora) {
    return QStringLiteral("R_") + agora.toString(QStringLiteral("ddMMyyyy")) + u'_' +
           agora.toString(QStringLiteral("hhmm")) + QStringLiteral(".txt");
}

// The common path of the engine's slips. It sets the issuer's members, adds and calculates each
// document, commits the numbers, prints, and then offers the remittance file. An error before the
// commit leaves the database untouched; one after it leaves the numbers used. In the result,
// `remessa` stays empty when no file was written.
ResultadoCobranca emitirCobranca(db::Conexao& conexao, const QString& codigoCedente, const SacadoCobranca& sacado,
                                 const QList<DocumentoCobranca>& documentos, const QStringList& demonstrativo,
                                 const QStringList& instrucoes, EscritaParcela parcelas,
                                 const QString& tipoParcela, const OpcoesCobranca& opcoes) {
    const Cedente c = lerCedente(conexao, codigoCedente);
    conferirNumeracao(c);
    // The options can replace the clock and the component. The time is used just to name the
    // remittance file.
    const QDateTime agora = opcoes.relogio ? opcoes.relogio() : QDateTime::currentDateTime();
    std::unique_ptr<ContaCorrenteCobranca> conta =
        opcoes.fabrica ? opcoes.fabrica(c.conta) : contaCorrenteMotor(c.conta, SaidaCobranca{});

    const bool remessa = c.REMESSA_UTILIZA == 1;
    int sequencia = 0;
    // Defined before any slip is calculated, so an unsupported layout stops the run here, even
    // though the user is asked about the file only at the end. Sequence 7 is sent as "00007".
    if (remessa) {
        sequencia = c.REMESSA_SEQUENCIA;
        conta->definir(QStringLiteral("ArquivoRemessa.Layout"), c.REMESSA_LAYOUT);
        conta->definir(QStringLiteral("ArquivoRemessa.Arquivo"), nomeArquivoRemessa(agora));
        conta->definir(QStringLiteral("ArquivoRemessa.Diretorio"), c.REMESSA_LOCAL);
        conta->definir(QStringLiteral("ArquivoRemessa.Sequencia"), QStringLiteral("%1").arg(sequencia, 5, 10, QLatin1Char('0')));
    }
    conta->definir(QStringLiteral("CodigoAgencia"), c.agencia);
    conta->definir(QStringLiteral("NumeroContaCorrente"), c.CODCONTA);
    conta->definir(QStringLiteral("CodigoCedente"), c.CODIGO_CEDENTE);
    conta->definir(QStringLiteral("InicioNossoNumero"), c.NOSSONUMERO_INICIO);
    conta->definir(QStringLiteral("FimNossoNumero"), c.NOSSONUMERO_FIM);
    conta->definir(QStringLiteral("ProximoNossoNumero"), c.NOSSONUMERO_PROXIMO);
    // Counts in step with the component, which numbers from the same start. After three slips from
    // 150 it holds 153, the first number not yet used.
    qlonglong proximo = c.NOSSONUMERO_PROXIMO.trimmed().toLongLong();

    if (!c.VARIACAO_MODALIDADE.isEmpty())
        conta->definir(QStringLiteral("OutroDadoConfiguracao1"), c.VARIACAO_MODALIDADE);
    conta->definir(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo"), c.ARQUIVO_LOGOMARCA);
    conta->definir(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras"),
                   platform::sDiretorioAplicacao() + QStringLiteral("/cob/CobreBemX/Imagens/"));
    if (c.TIPO_BOLETO != QLatin1String("Padrao"))
        conta->definir(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto"), c.TIPO_BOLETO);
    // An empty margin converts to 0 and, like any value below 1, is not sent.
    const int margem = c.MARGEM_SUPERIOR.trimmed().toInt();
    if (margem >= 1)
        conta->definir(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.MargemSuperior"), margem);

    const QString textoDemo = textoDemonstrativo(demonstrativo);
    const QString textoInstr = textoInstrucoesCaixa(instrucoes);

    ResultadoCobranca r;
    for (const DocumentoCobranca& d : documentos) {
        const int i = conta->adicionarDocumento();
        conta->definirDocumento(i, QStringLiteral("NumeroDocumento"), d.NumeroDocumento);
        conta->definirDocumento(i, QStringLiteral("NomeSacado"), sacado.nome);
        conta->definirDocumento(i, QStringLiteral("CPFSacado"), sacado.cpf);
        conta->definirDocumento(i, QStringLiteral("EnderecoSacado"), sacado.endereco);
        conta->definirDocumento(i, QStringLiteral("BairroSacado"), sacado.bairro);
        conta->definirDocumento(i, QStringLiteral("CidadeSacado"), sacado.cidade);
        conta->definirDocumento(i, QStringLiteral("EstadoSacado"), sacado.uf);
        conta->definirDocumento(i, QStringLiteral("CepSacado"), core::somenteNumero(sacado.cep));
        conta->definirDocumento(i, QStringLiteral("DataDocumento"), d.DataDocumento);
        conta->definirDocumento(i, QStringLiteral("DataVencimento"), d.DataVencimento);
        // The member takes the amount as neutral text ("150.50"), so no binary fraction comes between.
        conta->definirDocumento(i, QStringLiteral("ValorDocumento"), d.ValorDocumento.texto(2));
        conta->definirDocumento(i, QStringLiteral("PadroesBoleto.Demonstrativo"), textoDemo);
        conta->definirDocumento(i, QStringLiteral("PadroesBoleto.InstrucoesCaixa"), textoInstr);
        // Calculated inside the loop, so a refused document ends the run before later ones are
        // added and before anything is written.
        conta->CalcularDadosBoletos();
        ++proximo;
        r.nossosNumeros << conta->NossoNumero(i);
    }

    // The numbers handed out and the issuer's next number commit together before anything prints: a later
    // failure can waste numbers, never give one out twice.
    const QString proximoTexto = QString::number(proximo).rightJustified(4, QLatin1Char('0'));
    core::postar(conexao, [&] {
        // A single slip belongs to no instalment, so c000049 is skipped for it, but the issuer's
        // number below still advances.
        if (parcelas != EscritaParcela::Nenhuma) {
            for (int i = 0; i < documentos.size(); ++i) {
                const bool tipo = parcelas == EscritaParcela::NossoNumeroETipo;
                db::Consulta u(conexao, tipo ? QStringLiteral("update c000049 set NOSSONUMERO = :nn, CODCEDENTE = :ced, "
                                                              "TIPO = :tipo where CODIGO = :codigo")
                                             : QStringLiteral("update c000049 set NOSSONUMERO = :nn, CODCEDENTE = :ced "
                                                              "where CODIGO = :codigo"));
                u.param(QStringLiteral("nn"), r.nossosNumeros[i]);
                u.param(QStringLiteral("ced"), c.CODIGO);
                if (tipo)
                    u.param(QStringLiteral("tipo"), tipoParcela);
                u.param(QStringLiteral("codigo"), documentos[i].codigoParcela);
                if (u.executar() == 0)
                    throw core::Erro(QStringLiteral("Parcela %1 não localizada!").arg(documentos[i].codigoParcela));
            }
        }
        // Guards against two stations issuing at once. If both read "0150" and the first stores
        // "0151", the second's update matches no row and raises before printing, so 150 is not
        // handed out again.
        db::Consulta u(conexao, QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = :novo where CODIGO = :codigo "
                                               "and NOSSONUMERO_PROXIMO = :lido"));
        u.param(QStringLiteral("novo"), proximoTexto);
        u.param(QStringLiteral("codigo"), c.CODIGO);
        u.param(QStringLiteral("lido"), c.NOSSONUMERO_PROXIMO);
        if (u.executar() == 0)
            throw core::Erro(QStringLiteral("O próximo nosso número deste cedente foi alterado em outra estação. "
                                            "Nenhum boleto foi emitido: emita-os novamente."));
    });

    try {
        conta->ImprimeBoletos();
    } catch (const core::Erro& e) {
        // The numbers are already committed at this point, so the message gives the next one to
        // show that they were used.
        throw core::Erro(QStringLiteral("Os boletos foram numerados (próximo nosso número %1), mas não foram "
                                        "impressos:\r\n%2").arg(proximoTexto, e.texto()));
    }

    if (remessa && core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja gerar remessa?"))) {
        conta->GravaArquivoRemessa();
        r.remessa = conta->arquivoRemessaGravado();
        // The sequence moves with its file: a failure to record it takes the file back.
        try {
            // The same guard as for the slip number: the update matches only while the sequence is
            // still the one this run read and put in the file.
            core::postar(conexao, [&] {
                db::Consulta u(conexao, c.sequenciaNula
                                            ? QStringLiteral("update c000064 set REMESSA_SEQUENCIA = :nova "
                                                             "where CODIGO = :codigo and REMESSA_SEQUENCIA is null")
                                            : QStringLiteral("update c000064 set REMESSA_SEQUENCIA = :nova "
                                                             "where CODIGO = :codigo and REMESSA_SEQUENCIA = :lida"));
                u.param(QStringLiteral("nova"), sequencia + 1);
                u.param(QStringLiteral("codigo"), c.CODIGO);
                if (!c.sequenciaNula)
                    u.param(QStringLiteral("lida"), sequencia);
                if (u.executar() == 0)
                    throw core::Erro(QStringLiteral("A sequência de remessa deste cedente foi alterada em outra "
                                                    "estação: o arquivo de remessa não foi gerado."));
            });
        } catch (...) {
            // Takes back only the remittance file. The slips stay numbered and printed, and the
            // original error goes on to the caller.
            if (!r.remessa.isEmpty())
                QFile::remove(r.remessa);
            throw;
        }
    }
    return r;
}

// Charges what is still owed today on each instalment of the sale. EscritaParcela::NossoNumero
// leaves the instalments' TIPO alone, which is why an empty type is passed.
ResultadoCobranca boletosRenegociacao(db::Conexao& conexao, const QString& codigoCedente,
                                      const QString& codigoCliente, const QString& codigoVenda,
                                      const QStringList& instrucoes, const QStringList& notas,
                                      const OpcoesCobranca& opcoes) {
    const SacadoCobranca sacado = lerSacado(conexao, codigoCliente);
    QList<DocumentoCobranca> docs;
    for (const ParcelaLida& p : lerParcelas(conexao, codigosDaVenda(conexao, codigoVenda)))
        docs << DocumentoCobranca{p.CODIGO, p.CODIGO, dataTexto(p.DATA_EMISSAO), dataTexto(p.DATA_VENCIMENTO), p.restante};
    const QStringList i3 = tres(instrucoes);
    // The statement is three instructions, a blank and two notes, which fills its six lines.
    return emitirCobranca(conexao, codigoCedente, sacado, docs, i3 + QStringList{QString(), notas.value(0), notas.value(1)},
                          i3, EscritaParcela::NossoNumero, {}, opcoes);
}

// Fills one form per instalment and sends them to the port as one job at the end, so a missing
// instalment stops it before anything prints. The amount is VALOR_ATUAL as stored.
void preImpressoRenegociacao(db::Conexao& conexao, const QString& codigoCedente, const QString& codigoCliente,
                             const QString& codigoVenda, const QStringList& instrucoes, const QStringList& notas,
                             const QString& porta) {
    const ConfigPreImpresso cfg = lerConfigPreImpresso(conexao, codigoCedente);
    const SacadoCobranca s = lerSacado(conexao, codigoCliente);
    ImpressaoPreImpressa job(cfg, ImpressaoPreImpressa::Origem::Renegociacao);
    for (const ParcelaLida& p : lerParcelas(conexao, codigosDaVenda(conexao, codigoVenda))) {
        CamposPreImpresso f;
        f[VENCIMENTO] = dataTexto(p.DATA_VENCIMENTO);
        f[DATADOC] = dataTexto(p.DATA_EMISSAO);
        f[NUMERO] = p.CODIGO;
        f[ESPDOC] = QStringLiteral("DUPLIC.");
        f[VALORDOC] = platform::formatarMascara(p.VALOR_ATUAL.toDouble(), QStringLiteral("###,###,##0.00"));
        f[SACADO] = s.nome + QStringLiteral("  CPF/CNPJ: ") + s.cpf;
        f[SACADO_ENDER] = s.endereco + QStringLiteral(", ") + s.bairro + QStringLiteral(" - ") + s.cidade + u'/' + s.uf +
                          QStringLiteral("  CEP ") + s.cep;
        f[INST1] = instrucoes.value(0);
        f[INST2] = instrucoes.value(1);
        f[INST3] = instrucoes.value(2);
        // INST4 stays unset, matching the blank line that boletosRenegociacao puts between
        // instructions and notes.
        f[INST5] = notas.value(0);
        f[INST6] = notas.value(1);
        job.boleto(f);
    }
    job.imprimir(porta);
}

// Issues slips for the chosen instalments at their VALOR_ATUAL, in the order the codes are given.
// Besides the number and the issuer, each instalment's TIPO is overwritten with the payment form
// set in c000001.
ResultadoCobranca boletosParcelas(db::Conexao& conexao, const QString& codigoCedente,
                                  const QString& codigoCliente, const QStringList& codigos,
                                  const QStringList& instrucoes, const OpcoesCobranca& opcoes) {
    const SacadoCobranca sacado = lerSacado(conexao, codigoCliente);
    QList<DocumentoCobranca> docs;
    for (const ParcelaLida& p : lerParcelas(conexao, codigos))
        docs << DocumentoCobranca{p.CODIGO, p.CODIGO, dataTexto(p.DATA_EMISSAO), dataTexto(p.DATA_VENCIMENTO), p.VALOR_ATUAL};
    const QString tipo = formaPagamentoBoleto(conexao);
    const QStringList i3 = tres(instrucoes);
    return emitirCobranca(conexao, codigoCedente, sacado, docs, i3 + QStringList{QString(), QString(), QString()}, i3,
                          EscritaParcela::NossoNumeroETipo, tipo, opcoes);
}

// The payer comes from the caller and is not looked up in c000007. The six lines form the
// statement and the first three are also the cashier instructions, whose repeats are dropped when
// the title is built.
ResultadoCobranca boletoAvulso(db::Conexao& conexao, const QString& codigoCedente, const SacadoCobranca& sacado,
                               const DocumentoCobranca& documento, const QStringList& seisInstrucoes,
                               const OpcoesCobranca& opcoes) {
    QStringList seis;
    for (int i = 0; i < 6; ++i)
        seis << seisInstrucoes.value(i);
    return emitirCobranca(conexao, codigoCedente, sacado, {documento}, seis, seis.mid(0, 3), EscritaParcela::Nenhuma,
                          {}, opcoes);
}

}  // namespace financeiro
