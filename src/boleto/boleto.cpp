#include "boleto/boleto.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

#include "boleto/erro.h"
#include "boleto/impressao.h"
#include "core/codigo_pagina.h"
#include "core/documentos.h"
#include "core/formatos.h"
#include "platform/caminhos.h"

namespace boleto {

namespace {

// "R$ #,##0.00" with the process's separators.
QString moeda(double valor) {
    const auto& f = core::formatosProcesso();
    QLocale c = QLocale::c();
    c.setNumberOptions({});
    QString t = c.toString(std::fabs(valor), 'f', 2);  // "1,234.50"
    t.replace(u',', u'\x1');
    t.replace(u'.', f.DecimalSeparator);
    t.replace(u'\x1', f.ThousandSeparator);
    return QStringLiteral("R$ ") + (valor < 0 ? QStringLiteral("-") : QString()) + t;
}

// The general number format: as few digits as the value needs.
QString numeroGeral(double valor) {
    QString t = QString::number(valor, 'g', 15);
    t.replace(u'.', core::formatosProcesso().DecimalSeparator);
    return t;
}

QString data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

int TListadeBoletos::Add(std::unique_ptr<TDUVoTitulo> titulo) {
    itens_.push_back(std::move(titulo));
    return Count() - 1;
}

int TListadeBoletos::indiceDe(const TDUVoTitulo& titulo) const {
    for (size_t i = 0; i < itens_.size(); ++i)
        if (itens_[i].get() == &titulo)
            return static_cast<int>(i);
    return -1;
}

TDUVoBoleto::TDUVoBoleto() = default;

TDUVoBoleto::~TDUVoBoleto() { setDUVoBoletoFC(nullptr); }

void TDUVoBoleto::setDUVoBoletoFC(TDUVoBoletoFCClass* impressora) {
    if (impressora == impressora_)
        return;
    if (impressora_ && impressora_->boleto_ == this)
        impressora_->boleto_ = nullptr;
    impressora_ = impressora;
    if (impressora_) {
        if (impressora_->boleto_ && impressora_->boleto_ != this)
            impressora_->boleto_->impressora_ = nullptr;
        impressora_->boleto_ = this;
    }
}

TDUVoTitulo& TDUVoBoleto::CriarTituloNaLista() {
    auto titulo = std::make_unique<TDUVoTitulo>(this);
    TDUVoTitulo& t = *titulo;
    ListadeBoletos.Add(std::move(titulo));
    return t;
}

void TDUVoBoleto::ChecarDadosObrigatorios() const {
    if (Cedente.Nome.trimmed().isEmpty())
        throw Erro(QStringLiteral("Nome do cedente não informado"));
    if (Cedente.Conta().trimmed().isEmpty())
        throw Erro(QStringLiteral("Conta não informada"));
    if (Cedente.ContaDigito.trimmed().isEmpty())
        throw Erro(QStringLiteral("Dígito da conta não informado"));
    if (Cedente.Agencia().trimmed().isEmpty())
        throw Erro(QStringLiteral("Agência não informada"));
    const auto tipo = Banco.TipoCobranca();
    if (Cedente.AgenciaDigito.trimmed().isEmpty() && tipo != cobCaixaEconomica && tipo != cobItau &&
        tipo != cobBanrisul)
        throw Erro(QStringLiteral("Dígito da agência não informado"));
    // A registered title names its payer: the banks refuse a slip without name or CPF/CNPJ.
    for (int i = 0; i < ListadeBoletos.Count(); ++i) {
        const TDUVoTitulo& t = ListadeBoletos[i];
        const QString titulo =
            t.NumeroDocumento.trimmed().isEmpty() ? QString::number(i + 1) : t.NumeroDocumento.trimmed();
        if (t.Sacado.NomeSacado.trimmed().isEmpty())
            throw Erro(QStringLiteral("Nome do sacado não informado no título %1").arg(titulo));
        if (core::caracteresCnpj(t.Sacado.CNPJCPF).isEmpty())
            throw Erro(QStringLiteral("CNPJ/CPF do sacado não informado no título %1").arg(titulo));
    }
}

void TDUVoBoleto::Imprimir() {
    if (!impressora_)
        throw Erro(QStringLiteral("Nenhum componente \"DUVoBoletoFC\" associado"));
    if (Banco.Numero() == 0)
        throw Erro(QStringLiteral("Banco não definido, impossivel listar boleto"));
    ChecarDadosObrigatorios();
    impressora_->Imprimir();
}

void TDUVoBoleto::AdicionarMensagensPadroes(const TDUVoTitulo& t, QStringList& m) const {
    if (!ImprimirMensagemPadrao)
        return;
    const QDate venc = t.Vencimento();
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
        QString linha = QStringLiteral("Conceder abatimento de ") + moeda(t.ValorAbatimento.real());
        if (t.DataAbatimento.isValid())
            linha += QStringLiteral(" para pagamento ate ") + data(t.DataAbatimento);
        m.append(linha);
    }
    auto desconto = [&](Dinheiro valor, const QDate& d) {
        if (valor.zero())
            return;
        if (d.isValid())
            m.append(QStringLiteral("Conceder desconto de ") + moeda(valor.real()) +
                     QStringLiteral(" para pagamento até ") + data(d));
        else
            m.append(QStringLiteral("Conceder desconto de ") + moeda(valor.real()) +
                     QStringLiteral(" por dia de antecipaçao"));
    };
    desconto(t.ValorDesconto, t.DataDesconto);
    desconto(t.ValorDesconto2, t.DataDesconto2);

    if (!t.ValorMoraJuros.zero()) {
        const QString juros = (t.CodigoMora() == QStringLiteral("2") || t.CodigoMora() == QStringLiteral("B"))
                                  ? numeroGeral(t.ValorMoraJuros.real()) + QStringLiteral("% ao mês")
                                  : moeda(t.ValorMoraJuros.real()) + QStringLiteral(" por dia");
        if (t.DataMoraJuros.isValid())
            m.append(QStringLiteral("Cobrar juros de ") + juros + QStringLiteral(" de atraso para pagamento ") +
                     (t.DataMoraJuros != venc ? QStringLiteral("a partir de ") + data(t.DataMoraJuros)
                                              : QStringLiteral("após o vencimento.")));
        else
            m.append(QStringLiteral("Cobrar juros de ") + juros + QStringLiteral(" de atraso"));
    }

    if (t.PercentualMulta != 0) {
        const double valor = t.ValorDocumento().real();
        const double multa =
            t.MultaValorFixo ? t.PercentualMulta : TruncarCasas((t.PercentualMulta / 100 + 1) * valor - valor, 2);
        if (t.DataMulta.isValid())
            m.append(QStringLiteral("Cobrar multa de ") + moeda(multa) + QStringLiteral(" para pagamento") +
                     (t.DataMulta != venc ? QStringLiteral(" a partir de ") + data(t.DataMulta)
                                          : QStringLiteral(" após o vencimento.")));
        else
            m.append(QStringLiteral("Multa de ") + moeda(multa) + QStringLiteral(" após o vencimento."));
    }

    if (t.DataLimitePagto.isValid()) {
        if (t.DataLimitePagto > venc)
            m.append(QStringLiteral("Não Receber após ") + QString::number(venc.daysTo(t.DataLimitePagto)) +
                     QStringLiteral(" dias"));
        else
            m.append(QStringLiteral("Não Receber após o Vencimento"));
    }
}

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
    ChecarDadosObrigatorios();

    const QString pasta = QFileInfo(caminhoRemessa(QStringLiteral("x"))).absolutePath();
    QDir().mkpath(pasta);
    if (!QFileInfo(pasta).isDir())
        throw Erro(QStringLiteral("Diretório inválido:\r\n") + DirArqRemessa);

    QString nome =
        NomeArqRemessa.isEmpty() ? Banco.CalcularNomeArquivoRemessa() : caminhoRemessa(NomeArqRemessa);

    for (int i = 0; i < ListadeBoletos.Count(); ++i) {
        const TDUVoTitulo& t = ListadeBoletos[i];
        if (t.OcorrenciaOriginal.Tipo == toRemessaRegistrar && t.ValorDocumento().dm <= 0)
            throw Erro(
                QStringLiteral("O título %1 não tem valor: o banco não registra um título de valor zero.")
                    .arg(t.NumeroDocumento.trimmed().isEmpty() ? QString::number(i + 1) : t.NumeroDocumento.trimmed()));
    }

    QStringList remessa;
    if (LayoutRemessa == c240) {
        remessa.append(Banco.GerarRegistroHeader240(numeroRemessa));
        for (int i = 0; i < ListadeBoletos.Count(); ++i)
            remessa.append(Banco.GerarRegistroTransacao240(ListadeBoletos[i]));
        remessa.append(Banco.GerarRegistroTrailler240(remessa));
    } else {
        Banco.GerarRegistroHeader400(numeroRemessa, remessa);
        for (int i = 0; i < ListadeBoletos.Count(); ++i)
            Banco.GerarRegistroTransacao400(ListadeBoletos[i], remessa);
        Banco.GerarRegistroTrailler400(remessa);
    }

    QString texto;
    qsizetype tamanho = 0;
    for (const QString& item : remessa)
        tamanho += item.size() + 2;
    texto.reserve(tamanho);
    for (const QString& item : remessa)
        texto += item + QStringLiteral("\r\n");
    texto = RemoveAcentosArqRemessa ? RemoverDiacriticos(texto) : core::deWindows1252(core::paraWindows1252(texto));
    // Each record becomes one line, whether it was ended by CR LF, a lone CR or a lone LF.
    QByteArray bytes;
    bytes.reserve(tamanho);
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != u'\r' && texto[i] != u'\n')
            continue;
        bytes += core::paraWindows1252(QStringView(texto).mid(inicio, i - inicio).toString());
        bytes += "\r\n";
        if (texto[i] == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n')
            ++i;
        inicio = i + 1;
    }

    // Written beside the target and renamed at the end: an error leaves no file and an older file intact.
    QTemporaryFile temporario(pasta + QStringLiteral("/.remessa-XXXXXX"));
    if (!temporario.open())
        throw Erro(QStringLiteral("Não foi possível criar o arquivo de remessa em %1: %2")
                       .arg(pasta, temporario.errorString()));
    if (temporario.write(bytes) != bytes.size() || !temporario.flush() || ::fsync(temporario.handle()) != 0)
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa em %1: %2")
                       .arg(pasta, temporario.errorString()));
    temporario.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    temporario.close();
    const QByteArray origem = QFile::encodeName(temporario.fileName());

    if (!NomeArqRemessa.isEmpty()) {
        // A name the caller gave replaces an existing file of that name.
        if (::rename(origem.constData(), QFile::encodeName(nome).constData()) != 0)
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa %1: %2")
                           .arg(nome, QString::fromLocal8Bit(std::strerror(errno))));
        temporario.setAutoRemove(false);
        return nome;
    }
    // A default name never replaces a file: one made meanwhile sends us on to the next free name.
    for (;;) {
        if (::link(origem.constData(), QFile::encodeName(nome).constData()) == 0)
            break;
        if (errno != EEXIST)
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa %1: %2")
                           .arg(nome, QString::fromLocal8Bit(std::strerror(errno))));
        nome = Banco.CalcularNomeArquivoRemessa();
    }
    return nome;
}

}  // namespace boleto
