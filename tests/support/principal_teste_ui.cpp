// The main of the widget tests: a QApplication (offscreen), the engine's configuration, then the tests.
#include "db/motor.h"
#include "support/banco_teste.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    return RUN_ALL_TESTS();
}
