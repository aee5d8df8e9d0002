<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>TestPlugin</name>
    <message>
        <source>BMesh</source>
        <translation>Pallorunko</translation>
    </message>
    <message>
        <source>PolyCube</source>
        <translation>Kuutiohäkki</translation>
    </message>
</context>
</TS>
