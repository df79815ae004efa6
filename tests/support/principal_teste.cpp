// The main of every test program: the engine's configuration first, then the tests.
#include "db/motor.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    return RUN_ALL_TESTS();
}
