/*
 * Holds a batch of payment slips and turns it into printed slips or a bank remittance file. The
 * list owns the titles, and both outputs read them from there, along with the beneficiary and bank
 * data of the slip object. Printing checks the mandatory data and hands over to the linked printer
 * object. A remittance also checks values and due dates, then has the bank object produce header,
 * titles and trailer, in that order, into a temporary file that gets its final name last. Failed
 * checks and file errors throw an Erro with a Portuguese message.
 */
#include "boleto/boleto.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

#include "boleto/erro.h"
#include "boleto/impressao.h"
#include "core/documentos.h"
#include "core/formatos.h"
#include "core/numeros.h"
#include "platform/caminhos.h"

namespace boleto {

namespace {

// "R$ #,##0.00" with the process's separators.
QString moeda(Dinheiro valor) {
    // The sign is written by hand and the mask gets the absolute value, so minus 12.5 reads "R$
    // -12,50" where the decimal separator is a comma.
    return QStringLiteral("R$ ") + (valor.dm < 0 ? QStringLiteral("-") : QString()) +
           core::textoMascara(valor.dm < 0 ? -valor : valor, QStringLiteral("#,##0.00"));
}

// The general number format: as few digits as the value needs.
QString numeroGeral(double valor) {
    // Fifteen significant digits hide binary rounding noise, so 0.1 stays 0.1. QString::number
    // writes a point whatever the locale, hence the replacement.
    QString t = QString::number(valor, 'g', 15);
    t.replace(u'.', core::formatosProcesso().DecimalSeparator);
    return t;
}

QString data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Names a title in error messages: its document number, or its position counted from 1 when that
// is blank.
QString identificacao(const TDUVoTitulo& t, int indice) {
    return t.NumeroDocumento.trimmed().isEmpty() ? QString::number(indice + 1) : t.NumeroDocumento.trimmed();
}

// A CPF or CNPJ with its check digits right; a number of one repeated character is no one's.
bool inscricaoValida(const QString& cnpjcpf) {
    // Punctuation goes first, so the length alone tells a CPF (11) from a CNPJ (14).
    const QString c = core::caracteresCnpj(cnpjcpf);
    if (c.size() == 11)
        return core::validarCpf(c);
    // The length test must stay first: it keeps at(0) from running on an empty string.
    return c.size() == 14 && c.count(c.at(0)) != c.size() && core::TestaCnpj(c);
}

}  // namespace

// Takes ownership and returns the new title's index. The list stores pointers, so references to
// titles stay valid while it grows.
int TListadeBoletos::Add(std::unique_ptr<TDUVoTitulo> titulo) {
    itens_.push_back(std::move(titulo));
    return Count() - 1;
}

// Compares addresses, not contents: a copy of a listed title gives -1.
int TListadeBoletos::indiceDe(const TDUVoTitulo& titulo) const {
    // A remittance asks for every title in order: starting where the last search ended keeps the file linear.
    const size_t n = itens_.size();
    // Wraps around the end: with 3 titles and the last hit at 2, it looks at 2, 0, 1. An empty
    // list skips the loop, so the modulo never sees zero.
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (ultimo_ + k) % n;
        if (itens_[i].get() == &titulo) {
            ultimo_ = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

TDUVoBoleto::TDUVoBoleto() = default;

// Unlinks the printer, which would otherwise keep a pointer to a destroyed object.
TDUVoBoleto::~TDUVoBoleto() { setDUVoBoletoFC(nullptr); }

// Keeps the link consistent on both sides: a printer points to one slip object and that object
// points back. Passing null only detaches; neither side owns the other.
void TDUVoBoleto::setDUVoBoletoFC(TDUVoBoletoFCClass* impressora) {
    if (impressora == impressora_)
        return;
    if (impressora_ && impressora_->boleto_ == this)
        impressora_->boleto_ = nullptr;
    impressora_ = impressora;
    if (impressora_) {
        // A printer taken from another slip object must be forgotten there too, or two objects
        // would print through it.
        if (impressora_->boleto_ && impressora_->boleto_ != this)
            impressora_->boleto_->impressora_ = nullptr;
        impressora_->boleto_ = this;
    }
}

// The reference is taken before the move and stays good, because only the pointer moves into the
// list and not the title.
TDUVoTitulo& TDUVoBoleto::CriarTituloNaLista() {
    auto titulo = std::make_unique<TDUVoTitulo>(this);
    TDUVoTitulo& t = *titulo;
    ListadeBoletos.Add(std::move(titulo));
    return t;
}

// Stops at the first problem, beneficiary before titles. Both printing and remittance pass through
// here, so a rule added here binds both.
void TDUVoBoleto::ChecarDadosObrigatorios() const {
    if (Cedente.Nome.trimmed().isEmpty())
        throw Erro(QStringLiteral("Nome do cedente não informado"));
    if (Cedente.Conta().trimmed().isEmpty())
        throw Erro(QStringLiteral("Conta não informada"));
    if (Cedente.ContaDigito.trimmed().isEmpty())
        throw Erro(QStringLiteral("Dígito da conta não informado"));
    if (Cedente.Agencia().trimmed().isEmpty())
        throw Erro(QStringLiteral("Agência não informada"));
    // Three collection types are accepted without a branch check digit.
    const auto tipo = Banco.TipoCobranca();
    if (Cedente.AgenciaDigito.trimmed().isEmpty() && tipo != cobCaixaEconomica && tipo != cobItau &&
        tipo != cobBanrisul)
        throw Erro(QStringLiteral("Dígito da agência não informado"));
    // A registered title names its payer: the banks refuse a slip without name or a valid CPF/CNPJ.
    for (int i = 0; i < ListadeBoletos.Count(); ++i) {
        const TDUVoTitulo& t = ListadeBoletos[i];
        const QString titulo = identificacao(t, i);
        if (t.Sacado.NomeSacado.trimmed().isEmpty())
            throw Erro(QStringLiteral("Nome do sacado não informado no título %1").arg(titulo));
        // Tested apart from validity so that a missing number gets its own message.
        if (core::caracteresCnpj(t.Sacado.CNPJCPF).isEmpty())
            throw Erro(QStringLiteral("CNPJ/CPF do sacado não informado no título %1").arg(titulo));
        if (!inscricaoValida(t.Sacado.CNPJCPF))
            throw Erro(QStringLiteral("CNPJ/CPF do sacado inválido no título %1: \"%2\".")
                           .arg(titulo, t.Sacado.CNPJCPF.trimmed()));
    }
}

// Remittance rules on top of the mandatory data. A zero value is refused only when the title is
// being registered; other occurrences may carry none. An invalid due date skips the date test, and
// 07/10/1997 itself passes.
void TDUVoBoleto::ConferirTitulos() const {
    ChecarDadosObrigatorios();
    for (int i = 0; i < ListadeBoletos.Count(); ++i) {
        const TDUVoTitulo& t = ListadeBoletos[i];
        if (t.OcorrenciaOriginal.Tipo == toRemessaRegistrar && t.ValorDocumento().dm <= 0)
            throw Erro(QStringLiteral("O título %1 não tem valor: o banco não registra um título de valor zero.")
                           .arg(identificacao(t, i)));
        // The slip's due factor counts from this date; the files take the same limit.
        if (t.Vencimento().isValid() && t.Vencimento() < QDate(1997, 10, 7))
            throw Erro(QStringLiteral("Data de vencimento %1 do título %2 anterior a 07/10/1997, a data base do fator "
                                      "de vencimento.")
                           .arg(t.Vencimento().toString(QStringLiteral("dd/MM/yyyy")), identificacao(t, i)));
    }
}

// Runs only the mandatory checks, so a title of zero value, refused for registration in a
// remittance, can still be printed.
void TDUVoBoleto::Imprimir() {
    if (!impressora_)
        throw Erro(QStringLiteral("Nenhum componente \"DUVoBoletoFC\" associado"));
    if (Banco.Numero() == 0)
        throw Erro(QStringLiteral("Banco não definido, impossivel listar boleto"));
    ChecarDadosObrigatorios();
    impressora_->Imprimir();
}

// Appends the standard instructions to m and keeps the lines already there. Order here is order on
// the slip.
void TDUVoBoleto::AdicionarMensagensPadroes(const TDUVoTitulo& t, QStringList& m) const {
    if (!ImprimirMensagemPadrao)
        return;
    const QDate venc = t.Vencimento();
    // The date decides whether the line appears; the day type decides where the number comes from.
    // Business days use the configured count, at least 1. Calendar days are counted from the
    // dates: due on the 10th with protest on the 15th gives "Protestar em 5 dias corridos".
    auto prazo = [&](const QDate& dataPrazo, TDUVoTipoDiasIntrucao tipo, int dias, const QString& no, const QString& em) {
        if (!dataPrazo.isValid())
            return;
        if (tipo == diUteis)
            m.append(no + QString::number(std::max(dias, 1)) + QStringLiteral("º dia útil após o vencimento"));
        else
            m.append(em + QString::number(std::llabs(venc.daysTo(dataPrazo))) +
                     QStringLiteral(" dias corridos após o vencimento"));
    };
    prazo(t.DataProtesto(), t.TipoDiasProtesto(), t.DiasDeProtesto(), QStringLiteral("Protestar no "),
          QStringLiteral("Protestar em "));
    prazo(t.DataNegativacao(), t.TipoDiasNegativacao(), t.DiasDeNegativacao(), QStringLiteral("Negativar no "),
          QStringLiteral("Negativar em "));

    if (!t.ValorAbatimento.zero()) {
        QString linha = QStringLiteral("Conceder abatimento de ") + moeda(t.ValorAbatimento);
        if (t.DataAbatimento.isValid())
            linha += QStringLiteral(" para pagamento ate ") + data(t.DataAbatimento);
        m.append(linha);
    }
    // Without a valid date the discount is worded as an amount per day of early payment.
    auto desconto = [&](Dinheiro valor, const QDate& d) {
        if (valor.zero())
            return;
        if (d.isValid())
            m.append(QStringLiteral("Conceder desconto de ") + moeda(valor) +
                     QStringLiteral(" para pagamento até ") + data(d));
        else
            m.append(QStringLiteral("Conceder desconto de ") + moeda(valor) +
                     QStringLiteral(" por dia de antecipaçao"));
    };
    desconto(t.ValorDesconto, t.DataDesconto);
    desconto(t.ValorDesconto2, t.DataDesconto2);

    if (!t.ValorMoraJuros.zero()) {
        // Codes 2 and B make the stored figure a monthly percentage; under other codes it is an
        // amount of money per day.
        const QString juros = (t.CodigoMora() == QStringLiteral("2") || t.CodigoMora() == QStringLiteral("B"))
                                  ? numeroGeral(t.ValorMoraJuros.real()) + QStringLiteral("% ao mês")
                                  : moeda(t.ValorMoraJuros) + QStringLiteral(" por dia");
        if (t.DataMoraJuros.isValid())
            m.append(QStringLiteral("Cobrar juros de ") + juros + QStringLiteral(" de atraso para pagamento ") +
                     (t.DataMoraJuros != venc ? QStringLiteral("a partir de ") + data(t.DataMoraJuros)
                                              : QStringLiteral("após o vencimento.")));
        else
            m.append(QStringLiteral("Cobrar juros de ") + juros + QStringLiteral(" de atraso"));
    }

    if (t.PercentualMulta != 0) {
        // PercentualMulta holds either an amount or a percentage, depending on MultaValorFixo. A
        // percentage is cut, not rounded, to cents: 2% of 199.99 is 3.9998 and prints as 3.99.
        const Dinheiro multa = t.MultaValorFixo ? Dinheiro::de(t.PercentualMulta)
                                                : (t.ValorDocumento() * (t.PercentualMulta / 100)).truncar(2);
        if (t.DataMulta.isValid())
            m.append(QStringLiteral("Cobrar multa de ") + moeda(multa) + QStringLiteral(" para pagamento") +
                     (t.DataMulta != venc ? QStringLiteral(" a partir de ") + data(t.DataMulta)
                                          : QStringLiteral(" após o vencimento.")));
        else
            m.append(QStringLiteral("Multa de ") + moeda(multa) + QStringLiteral(" após o vencimento."));
    }

    // A limit on or before the due date gives the wording without a day count.
    if (t.DataLimitePagto.isValid()) {
        if (t.DataLimitePagto > venc)
            m.append(QStringLiteral("Não Receber após ") + QString::number(venc.daysTo(t.DataLimitePagto)) +
                     QStringLiteral(" dias"));
        else
            m.append(QStringLiteral("Não Receber após o Vencimento"));
    }
}

// Joins folder and name with one slash: "/rem/" and "\a.rem" give "/rem/a.rem". Only folders with
// a backslash or a drive letter go through the path mapping.
QString TDUVoBoleto::caminhoRemessa(const QString& nome) const {
    QString pasta = DirArqRemessa;
    if (pasta.contains(u'\\') || (pasta.size() >= 2 && pasta[1] == u':'))
        pasta = platform::mapearCaminho(pasta);
    while (pasta.size() > 1 && (pasta.endsWith(u'/') || pasta.endsWith(u'\\')))
        pasta.chop(1);
    QString arquivo = nome;
    // Callers that name the file with a leading separator would give a doubled one.
    while (arquivo.startsWith(u'\\') || arquivo.startsWith(u'/'))
        arquivo.remove(0, 1);
    return pasta + u'/' + arquivo;
}

QString TDUVoBoleto::GerarRemessa(int numeroRemessa) {
    if (ListadeBoletos.Count() == 0)
        throw Erro(QStringLiteral("Lista de Boletos está vazia"));
    ConferirTitulos();

    // The dummy name serves only to obtain the absolute folder by the same rules as the real file.
    const QString pasta = QFileInfo(caminhoRemessa(QStringLiteral("x"))).absolutePath();
    // The result of mkpath is not needed, as the next test settles whether the folder is there.
    QDir().mkpath(pasta);
    if (!QFileInfo(pasta).isDir())
        throw Erro(QStringLiteral("Diretório inválido:\r\n") + DirArqRemessa);

    QString nome =
        NomeArqRemessa.isEmpty() ? Banco.CalcularNomeArquivoRemessa() : caminhoRemessa(NomeArqRemessa);

    // Written beside the target and renamed at the end: an error leaves no file and an older file intact.
    QTemporaryFile temporario(pasta + QStringLiteral("/.remessa-XXXXXX"));
    if (!temporario.open())
        throw Erro(QStringLiteral("Não foi possível criar o arquivo de remessa em %1: %2")
                       .arg(pasta, temporario.errorString()));

    const qsizetype titulos = ListadeBoletos.Count();
    Remessa remessa(LayoutRemessa == c240 ? 240 : 400);
    remessa.gravarEm(&temporario, pasta);
    // The 240 layout returns text that is appended here, while the 400 layout writes into remessa
    // itself. Keep the header first: a bank may restart its running counts there, as Santander
    // does with its segments.
    if (LayoutRemessa == c240) {
        remessa.anexar(Banco.GerarRegistroHeader240(numeroRemessa));
        for (int i = 0; i < titulos; ++i)
            remessa.anexar(Banco.GerarRegistroTransacao240(ListadeBoletos[i]));
        remessa.anexar(Banco.GerarRegistroTrailler240(titulos));
    } else {
        Banco.GerarRegistroHeader400(numeroRemessa, remessa);
        for (int i = 0; i < titulos; ++i)
            Banco.GerarRegistroTransacao400(ListadeBoletos[i], remessa);
        Banco.GerarRegistroTrailler400(remessa);
    }
    remessa.concluir();
    // Flush empties Qt's buffer and fsync forces the data to disk. Both come before the final name
    // appears, so a crash cannot leave that name on a half-written file.
    if (!temporario.flush() || ::fsync(temporario.handle()) != 0)
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa em %1: %2")
                       .arg(pasta, temporario.errorString()));
    // Temporary files are created for their owner alone; this lets group and others read the
    // result.
    temporario.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    temporario.close();
    // Rename and hard link work only within one file system, which is why the temporary file sits
    // in the target folder.
    const QByteArray origem = QFile::encodeName(temporario.fileName());

    if (!NomeArqRemessa.isEmpty()) {
        // A name the caller gave replaces an existing file of that name.
        if (::rename(origem.constData(), QFile::encodeName(nome).constData()) != 0)
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa %1: %2")
                           .arg(nome, QString::fromLocal8Bit(std::strerror(errno))));
        // The rename used up the temporary name, so there is nothing left to delete.
        temporario.setAutoRemove(false);
        return nome;
    }
    // A default name never replaces a file: one made meanwhile sends us on to the next free name.
    for (;;) {
        // Link fails if the name exists, making test and claim a single step. Afterwards the file
        // has two names, and auto-removal, still on, drops the temporary one.
        if (::link(origem.constData(), QFile::encodeName(nome).constData()) == 0)
            break;
        // Only a taken name is worth another try; other errors would repeat forever.
        if (errno != EEXIST)
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa %1: %2")
                           .arg(nome, QString::fromLocal8Bit(std::strerror(errno))));
        nome = Banco.CalcularNomeArquivoRemessa();
    }
    return nome;
}

}  // namespace boleto
