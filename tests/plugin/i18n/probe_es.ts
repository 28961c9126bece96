<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Probe</name>
    <message>
        <source>Fornecedor</source>
        <translation>Proveedor</translation>
    </message>
</context>
</TS>
