// The main of the widget tests: a QApplication (offscreen) with the program's
// keyboard, the engine's configuration, then the tests.
#include "core/ui/teclado.h"
#include "db/motor.h"
#include "support/banco_teste.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // the program's keyboard, as every screen meets it
    core::instalarTeclado(app);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    return RUN_ALL_TESTS();
}
