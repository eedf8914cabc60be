// Point light with a normal map; colours stay premultiplied.
uniform sampler2D base_texture;
uniform sampler2D normal_texture;
uniform float p_ambient_factor;
uniform vec3 p_specularColor;
uniform float p_specularPower;
uniform vec3 p_ambientColor;
varying vec4 p_color;
varying vec2 p_textureCoord;
varying vec3 p_lightVec;
varying vec3 p_halfVec;

void main() {
    vec4 base = texture2D(base_texture, p_textureCoord) * p_color;
    vec3 n = normalize(texture2D(normal_texture, p_textureCoord).xyz * 2.0 - 1.0);
    float diffuse = max(dot(n, p_lightVec), 0.0);
    vec3 spec = pow(max(dot(normalize(p_halfVec), n), 0.0), p_specularPower) * p_specularColor;
    vec3 rgb = (p_ambient_factor + diffuse) * base.rgb + spec * base.a + p_ambientColor * base.a;
    gl_FragColor = vec4(rgb, base.a);
}
