// The program's application object: errors nothing else handles, the stop
// the system asks for, and formats that do not depend on the system's locale.
#include "core/erro.h"
#include "core/formatos.h"
#include "core/ui/aplicacao.h"
#include "support/dialogos_roteiro.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(Aplicacao, ErroQueEscapaDeUmBotaoOuTimerEMostradoEOProgramaSegue) {
    teste::RoteiroInstalado dialogos;
    QPushButton botao(QStringLiteral("Gravar"));
    QObject::connect(&botao, &QPushButton::clicked, [] { throw core::Erro(QStringLiteral("Saldo insuficiente.")); });
    botao.show();
    QTest::mouseClick(&botao, Qt::LeftButton);

    bool seguiu = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("falha no timer"); });
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(1, [&] { seguiu = true; });
    QTRY_VERIFY(seguiu);

    ASSERT_EQ(dialogos->chamadas.size(), 3u);
    const QStringList esperados{QStringLiteral("Saldo insuficiente."), QStringLiteral("falha no timer"),
                                QStringLiteral("Erro desconhecido.")};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogos->chamadas[i].tipo, QStringLiteral("Mensagem"));
        EXPECT_EQ(dialogos->chamadas[i].titulo, QStringLiteral("Ombrisa Sistemas"));
        EXPECT_EQ(dialogos->chamadas[i].texto, esperados[int(i)]);
    }
}

TEST(Aplicacao, PedidoDeTerminoDoSistemaRodaOEncerramento) {
    auto* app = static_cast<core::Aplicacao*>(QCoreApplication::instance());
    bool encerrou = false;
    app->aoPedidoDeTermino([&] { encerrou = true; });
    std::raise(SIGTERM);
    QTRY_VERIFY(encerrou);
    // a program started from here takes SIGTERM as usual
    QProcess filho;
    filho.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("grep SigBlk /proc/self/status")});
    ASSERT_TRUE(filho.waitForFinished());
    const QByteArray mascara = filho.readAllStandardOutput().split('\t').value(1).trimmed();
    EXPECT_EQ(mascara.toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1)), 0u) << mascara.constData();
}

TEST(Aplicacao, FormatosBrasileirosEBotoesDoQtEmPortugues) {
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 16), QLocale::ShortFormat), QStringLiteral("16/12/2026"));
    bool ok = false;
    EXPECT_DOUBLE_EQ(QLocale().toDouble(QStringLiteral("1500,50"), &ok), 1500.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(core::formatosProcesso().ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(core::formatosProcesso().DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(core::formatosProcesso().ThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Ombrisa Sistemas"));

    QDialogButtonBox botoes(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(botoes.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
}

// The title bar shows a window's caption as it is: Qt appends the display
// name to every title only when one was set apart from the application's
// name, which then no longer follows that name.
TEST(Aplicacao, TituloDaJanelaSemONomeDoProgramaAcrescentado) {
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Ombrisa Sistemas"));
    QCoreApplication::setApplicationName(QStringLiteral("Outro"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Outro"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrisa Sistemas"));
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // the test runs under whatever locale ctest has (C.UTF-8 on a plain Debian)
    QLocale::setDefault(QLocale::c());
    core::Aplicacao app(argc, argv);
    return RUN_ALL_TESTS();
}
