/*
 * Builds the printed water-supply statement and remembers the registration number last used. The
 * layout comes from modeloExtrato as one title band whose texts hold [var.X] placeholders;
 * montarExtrato puts the logo into that model, fills a one-row dataset called "var" and hands both
 * to platform::montar. Layout and dataset are tied together by names alone, so a field renamed on
 * one side must be renamed on the other. The remembered number lives in a small text file in the
 * program folder, apart from the layout code.
 */
#include "cadastros/extrato_abastecimento.h"

#include "core/erro.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

namespace cadastros {

namespace {

const QString kArquivoInscricao = QStringLiteral("tmpEAInsc.txt");
constexpr double kLargura = 77;  // 85 mm less 4 mm on each side

// Makes one text object of the band. With x and largura left out it spans the full printable
// width, so the callers below pass them mainly to set a label and its value side by side.
platform::Objeto texto(double y, double altura, const QString& conteudo, bool negrito = false, double tamanho = 0,
                       double x = 0, double largura = kLargura, int alinhamento = Qt::AlignLeft | Qt::AlignTop) {
    platform::Objeto o;
    o.tipo = platform::TipoObjeto::Texto;
    o.ret = QRectF(x, y, largura, altura);
    o.conteudo = conteudo;
    o.negrito = negrito;
    o.tamanho = tamanho;
    o.alinhamento = alinhamento;
    return o;
}

// Yields the placeholder that the report engine replaces, for example "[var.Placa]" for "Placa".
// The name must be one of those listed in var.campos in montarExtrato.
QString campo(const char* nome) { return QStringLiteral("[var.%1]").arg(QLatin1String(nome)); }

}  // namespace

QString logoPadraoExtrato() { return QStringLiteral("C:\\Ombrisa\\Server\\IMG\\VORDA-Logo.png"); }

QString subTextoPadraoExtrato() {
    return QStringLiteral("VORDA - Companhia de Águas e Esgotos\r\nDiretoria de Operações\r\n"
                          "Departamento de Abastecimento por Carro Pipa");
}

QString rodapePadraoExtrato() {
    return QStringLiteral("A VORDA garante a contabilidade da agua que abastece o carro pipa não se responsabilizando "
                          "por qualquer alteração que possa acontecer durante o transporte");
}

// The name alone decides: without one the year is dropped too, so no stray " - 2020" is printed.
QString carroExtrato(const QString& nome, const QString& ano) {
    return nome.isEmpty() ? QString() : nome + QStringLiteral(" - ") + ano;
}

platform::Modelo modeloExtrato() {
    platform::Modelo m;
    m.pagina = QSizeF(85, 210);
    m.margens = QMarginsF(4, 4, 4, 5);
    m.tamanho = 8;
    platform::Banda b;
    b.tipo = platform::TipoBanda::Titulo;
    // The page is 210 mm high and loses 4 mm at the top and 5 mm at the bottom, which leaves 201
    // mm. A band of 200 mm therefore still fits on one page.
    b.altura = 200;
    const QString cerquilhas(46, QLatin1Char('#'));
    const QString tracos(60, QLatin1Char('-'));
    const int centro = Qt::AlignHCenter | Qt::AlignTop;

    platform::Objeto logo;
    logo.tipo = platform::TipoObjeto::Imagem;
    // Positions count from the margins, not from the paper edge: 18 + 41 / 2 = 38.5, the middle of
    // the 77 mm width.
    logo.ret = QRectF(18, 0, 41, 20);
    // montarExtrato finds the picture by this name; the object stays without an image until then.
    logo.nome = QStringLiteral("Logo");
    b.objetos.push_back(logo);
    b.objetos.push_back(texto(21, 4, cerquilhas, false, 8, 0, kLargura, centro));
    b.objetos.push_back(texto(25, 6, QStringLiteral("EXTRATO DE ABASTECIMENTO"), true, 11, 0, kLargura, centro));
    b.objetos.push_back(texto(31, 4, cerquilhas, false, 8, 0, kLargura, centro));
    b.objetos.push_back(texto(36, 14, campo("SubTexto"), true, 8, 0, kLargura, centro));
    b.objetos.push_back(texto(50, 4, tracos, false, 8, 0, kLargura, centro));
    b.objetos.push_back(texto(55, 4.5, QStringLiteral("Inscrição...........:"), true, 9, 0, 33));
    // The value starts where its 33 mm label ends and takes the remaining 77 - 33 = 44 mm. The
    // other label and value pairs below follow the same sum, so a wider label needs both numbers
    // changed.
    b.objetos.push_back(texto(55, 4.5, campo("Insc"), false, 9, 33, kLargura - 33));
    b.objetos.push_back(texto(60, 4.5, QStringLiteral("Nome:"), true, 9, 0, 12));
    // Twice the height of its label, so a long name can run to a second line: 60 + 9 = 69 stays
    // above the vehicle row at 70.
    b.objetos.push_back(texto(60, 9, campo("Nome"), false, 9, 12, kLargura - 12));
    b.objetos.push_back(texto(70, 4.5, QStringLiteral("Carro:"), true, 9, 0, 12));
    b.objetos.push_back(texto(70, 4.5, campo("Carro"), false, 9, 12, kLargura - 12));
    b.objetos.push_back(texto(75, 4.5, QStringLiteral("Placa:"), true, 9, 0, 12));
    b.objetos.push_back(texto(75, 4.5, campo("Placa"), false, 9, 12, kLargura - 12));
    b.objetos.push_back(texto(80, 4.5, QStringLiteral("Qtd Abastecida: "), true, 9, 0, 32));
    b.objetos.push_back(texto(80, 4.5, campo("Qtdlitros") + QStringLiteral(" litros"), false, 9, 32, kLargura - 32));
    b.objetos.push_back(texto(86, 4.5, QStringLiteral("Endereço de Entrega:"), true, 9));
    b.objetos.push_back(texto(91, 18, campo("Enderec"), false, 9));
    b.objetos.push_back(texto(110, 4.5, QStringLiteral("Telefone:"), true, 9, 0, 17));
    b.objetos.push_back(texto(110, 4.5, campo("Telefone"), false, 9, 17, kLargura - 17));
    b.objetos.push_back(texto(124, 4, tracos, false, 8, 0, kLargura, centro));
    b.objetos.push_back(texto(128, 4.5, QStringLiteral("Assinatura"), true, 9, 0, kLargura, centro));
    b.objetos.push_back(texto(133, 4, tracos, false, 8, 0, kLargura, centro));
    b.objetos.push_back(texto(139, 4.5, campo("DataAtual"), true, 9));
    b.objetos.push_back(texto(144, 18, campo("localabast"), true, 9));
    // Ends at 164 + 36 = 200, exactly the height of the band; moving it down or making it taller
    // means enlarging the band as well.
    b.objetos.push_back(texto(164, 36, campo("TextoInforme"), false, 6));
    m.bandas.push_back(std::move(b));
    return m;
}

platform::Documento montarExtrato(const ExtratoAbastecimento& e) {
    platform::Modelo m = modeloExtrato();
    if (!e.Logo.trimmed().isEmpty()) {
        // The path is translated for the platform before reading, while the error below quotes it
        // as the user entered it.
        const QString caminho = platform::mapearCaminho(e.Logo.trimmed());
        QImageReader leitor(caminho);
        const QImage imagem = leitor.read();
        if (imagem.isNull())
            throw core::Erro(QStringLiteral("Não foi possível ler a imagem do logotipo:\r\n") + e.Logo +
                             QStringLiteral("\r\nEscolha outro arquivo de imagem."));
        // The model has a single band, so front() is the one that holds the logo.
        for (platform::Objeto& o : m.bandas.front().objetos)
            if (o.nome == QLatin1String("Logo"))
                o.imagem = imagem;
    }
    // multi-line fields keep their breaks, whichever kind the box gave them
    const auto linhas = [](QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    platform::Dataset var;
    var.nome = QStringLiteral("var");
    // The values in the row below are matched to these names by position, so both lists must keep
    // the same order and length.
    var.campos = {QStringLiteral("SubTexto"), QStringLiteral("Insc"),     QStringLiteral("Nome"),
                  QStringLiteral("Carro"),    QStringLiteral("Placa"),    QStringLiteral("Qtdlitros"),
                  QStringLiteral("Enderec"),  QStringLiteral("Telefone"), QStringLiteral("localabast"),
                  QStringLiteral("TextoInforme"), QStringLiteral("DataAtual")};
    var.linhas.push_back({linhas(e.SubTexto), e.Insc, e.Nome, e.Carro, e.Placa, e.Qtdlitros, linhas(e.Enderec),
                          e.Telefone, linhas(e.localabast), linhas(e.TextoInforme),
                          e.DataAtual.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))});
    platform::Dados dados;
    dados.definir(std::move(var));
    // The report's clock is set to the statement's own moment, the one also printed as DataAtual.
    dados.agora = e.DataAtual;
    return platform::montar(m, dados);
}

// A file that cannot be opened is treated as nothing remembered, not as an error, since a first
// use has no file yet.
QString inscricaoLembrada() {
    QFile f(QDir(platform::sDiretorioAplicacao()).filePath(kArquivoInscricao));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

void lembrarInscricao(const QString& inscricao) {
    const QString caminho = QDir(platform::sDiretorioAplicacao()).filePath(kArquivoInscricao);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure on the
    // way leaves the earlier number intact.
    QSaveFile f(caminho);
    QString linha = inscricao;
    // inscricaoLembrada reads just the first line, so breaks inside the text must go: "12\r\n34"
    // is stored as "12 34".
    linha.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The tests run in this order and stop at the first failure, so commit() is reached only after
    // a successful open and write.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text) || f.write((linha + QLatin1Char('\n')).toUtf8()) < 0 ||
        !f.commit())
        throw core::Erro(QStringLiteral("Não foi possível gravar a inscrição em ") + caminho + QStringLiteral(":\r\n") +
                         f.errorString());
}

}  // namespace cadastros
