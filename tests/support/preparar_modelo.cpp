// Makes the run's template database from the schema, before any test copies it.
#include "db/motor.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <QFile>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
        QFile::remove(teste::pastaDados() + QStringLiteral("/modelo.fdb"));
        std::cout << teste::garantirModelo().toStdString() << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
